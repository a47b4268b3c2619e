#!/usr/bin/env bash
# Whole-process benchmarks: the tool beside a baseline on the same files,
# in alternating runs, with the median of each and their ratio.
#
#   bench/run.sh            every figure below
#   RUNS=5 bench/run.sh     fewer runs of each
#
# (a) a ~1 GiB C file with nothing to rewrite, against wc -l, and the
#     same with the Linux files that show the filter a "*/" outside every
#     comment, which sends the whole text to the compiler's reading;
# (b) every .c and .h of the Linux sources through xargs -0, against
#     xargs -0 wc -l (Debian's linux-source package, installed and unpacked
#     on first use; needs root);
# (c) a 256 MiB file with one nested comment in every KiB, in MB/s;
# (d) peak resident memory on an 11-byte, a 1 GiB and a 4.5 GiB file;
# (e) the same Linux sources in the banner style, a three-line //****
#     banner at the head of every file, through xargs -0 against
#     xargs -0 wc -l: the filter would change every file, and every file
#     reads clean, so nothing may be written and nothing refused;
# (f) the Linux sources given as one folder, against find listing the same
#     files piped to xargs -0 wc -l, with the same changes and refusals as
#     passing the files themselves; peak memory of that run and of a folder
#     of one file; a tree of 100,000 files and one 100 levels deep;
# (g) the banner style of vendor SDKs (bench/banner_style.h): 100 MB files
#     (a //**** banner before every function, //! doc lines, code, CR LF,
#     one 0x92 byte in the middle) that the filter would change and that
#     read clean, against wc -l: one function repeated (uniform), and the
#     varied style of SDK sources from each seed of BANNER_SEEDS (default
#     1 2 3: apostrophes and quotes in comments, character constants,
#     escapes, strings holding '*' and '/', casts, derefs, divisions,
#     register writes, "//" after statements, names, numbers and line
#     lengths of every kind); 2,000 varied files of 50 KB through xargs,
#     against xargs wc -l;
# (k) 100 MB of C++ (templates, raw strings, // comments, digit separators)
#     and of kernel-style C holding a "*/" in a string, from each seed of
#     CODE_SEEDS (default 1 2 3; bench/code_style.h), both read whole by the
#     compiler's reading, against wc -l;
# (u) UTF-16 files: (a)'s text, whole files of it, as a 1 GiB UTF-16
#     file, against wc -l, and its peak memory; a 256 MiB UTF-16 file with
#     a nest in every KiB, in MB/s;
# (h) nothing in the page cache, dropped before every run of either side
#     (as root, where /proc/sys/vm/drop_caches may be written; elsewhere it
#     says so and evicts each file's pages with posix_fadvise(DONTNEED),
#     which leaves directories and inodes cached): the Linux sources as one
#     folder, against find piped to xargs -0 -P$(nproc) -n 1000 wc -l; the
#     same list through xargs -0, against xargs -0 -P$(nproc) -n 1000 wc -l
#     over that list; (a)'s 1 GiB file, against wc -l; and what the readers
#     that read ahead cost in CPU time on the Linux sources in the cache.
# Scratch files go to $BENCH_DIR (default /tmp/unnest-bench, about 7 GiB of
# disk, most of it sparse).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-11}
work=${BENCH_DIR:-/tmp/unnest-bench}
mkdir -p "$work"

cmake --preset bench > /dev/null
cmake --build --preset bench -j "$(nproc)" > /dev/null
tool=$root/build/bench/unnest
filter_changes=$root/build/bench/bench/filter_changes
read_ahead_cost=$root/build/bench/bench/read_ahead_cost
banner_style=$root/build/bench/bench/banner_style

# Seconds taken by one run of a command, its output discarded.
seconds() {
  local start=$EPOCHREALTIME
  "$@" < /dev/null > /dev/null
  local end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" 'BEGIN {print end - start}' 
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# compare LABEL PREPARE -- BASELINE... -- TOOL...: alternate the two commands,
# running PREPARE (untimed) before each run of either.
compare() {
  local label=$1 prepare=$2
  shift 3
  local baseline=() tool_command=()
  while [[ $1 != -- ]]; do baseline+=("$1"); shift; done
  shift
  tool_command=("$@")
  local base_times=() tool_times=()
  for ((i = 0; i < runs; i++)); do
    $prepare
    base_times+=("$(seconds "${baseline[@]}")")
    $prepare
    tool_times+=("$(seconds "${tool_command[@]}")")
  done
  base_median=$(printf '%s\n' "${base_times[@]}" | median)
  tool_median=$(printf '%s\n' "${tool_times[@]}" | median)
  ratio=$(awk -v t="$tool_median" -v b="$base_median" 'BEGIN {print t / b}')
  printf '%s: unnest %.3f s, baseline %.3f s, ratio %.2f\n' \
    "$label" "$tool_median" "$base_median" "$ratio"
}

nothing() { :; }

# Real C text with nothing to rewrite: sources concatenated, leaving out
# the files that the filter alone would change, and those in which it meets
# the sign of a break (a "*/" outside every comment, or a comment left
# open), which send the whole text to the compiler's reading; with
# "with-sign", every file of the Linux sources that shows the sign is added.
c_text_unit() {
  local dir=$root files=(tool/*.cc filter/*.cc reading/*.cc)
  if [[ -d $work/linux ]]; then
    dir=$work/linux
    mapfile -t files < <(cd "$dir" && find kernel -name '*.c' | sort)
  elif [[ -d /usr/include ]]; then
    dir=/usr/include
    mapfile -t files < <(cd "$dir" && ls ./*.h)
  fi
  local left_out
  left_out=$(cd "$dir" && printf '%s\n' "${files[@]}" | "$filter_changes" 2> /dev/null
    printf '%s\n' "${files[@]}" | "$filter_changes" --sign 2> /dev/null)
  local kept
  kept=$(printf '%s\n' "${files[@]}" | grep -vxF -e "${left_out:-/nothing/}"
    if [[ ${1:-} == with-sign ]]; then (cd "$dir" && sign_files); fi)
  # The same lists for the micro benchmarks (bench/texts.h).
  if [[ $dir == "$work/linux" ]]; then
    echo "$kept" > "$work/kernel${1:+-sign}-files"
  fi
  (cd "$dir" && echo "$kept" | tr '\n' '\0' | xargs -0 cat)
}

# The files of the Linux sources that show the filter the sign of a break.
sign_files() {
  [[ -f $work/files0 ]] || return 0
  tr '\0' '\n' < "$work/files0" | "$filter_changes" --sign 2> /dev/null
}

# --- (b) first, since (a) takes its text from the same sources.
linux_tree() {
  if [[ -d $work/linux ]]; then return 0; fi
  local tarball
  tarball=$(ls /usr/src/linux-source-*.tar.xz 2>/dev/null | head -1 || true)
  if [[ -z $tarball && $(id -u) -eq 0 ]]; then
    apt-get install -y linux-source > /dev/null
    tarball=$(ls /usr/src/linux-source-*.tar.xz | head -1)
  fi
  [[ -n $tarball ]] || return 1
  mkdir -p "$work/linux.tmp"
  tar -xJf "$tarball" -C "$work/linux.tmp" --strip-components=1
  mv "$work/linux.tmp" "$work/linux"
}
if linux_tree; then
  (cd "$work/linux" && find . -name '*.[ch]' -type f -print0) > "$work/files0"
  count=$(tr -cd '\0' < "$work/files0" | wc -c)
  echo "(b) $count C files from the Linux sources"
  (cd "$work/linux" && tr '\0' '\n' < "$work/files0" | "$filter_changes" 2>&1 > /dev/null |
    sed 's/^/(b) /')
  # The first pass rewrites the nests the tree holds, where the check lets
  # it; every run after it meets what a user's second run would.
  (cd "$work/linux" && xargs -0 "$tool" < "$work/files0" > "$work/first.out")
  changed=$(iconv -f CP932 -t UTF-8 "$work/first.out" | grep -c 'は書き換えませんでした' || true)
  echo "(b) files refused: $changed"
  in_tree() { (cd "$work/linux" && "$@"); }
  compare "(b) xargs -0 over $count files, against xargs -0 wc -l" nothing -- \
    in_tree xargs -0 -a "$work/files0" wc -l -- \
    in_tree xargs -0 -a "$work/files0" "$tool"
else
  echo "(b) skipped: no Linux sources (install linux-source as root)"
fi

# --- (a) one ~1 GiB C file with nothing to rewrite, read by the filter
# alone; and the same with the files that show the sign, read whole by the
# compiler's reading.
big_file() {  # FILE [with-sign]
  local file=$1
  [[ -f $file ]] && return 0
  c_text_unit "${2:-}" > "$work/unit.c"
  : > "$file.tmp"
  while (($(stat -c %s "$file.tmp") < 1 << 30)); do cat "$work/unit.c" >> "$file.tmp"; done
  "$tool" "$file.tmp" < /dev/null | iconv -f CP932 -t UTF-8 |
    grep 'は書き換えませんでした' && echo "(a) the tool refused its own text"
  mv "$file.tmp" "$file"
}
big=$work/big.c
big_file "$big"
cat "$big" > /dev/null  # both read it from the page cache
compare "(a) $(($(stat -c %s "$big") >> 20)) MiB C file, against wc -l" nothing -- \
  wc -l "$big" -- "$tool" "$big"
signs=$( (cd "$work/linux" 2> /dev/null && sign_files) | wc -l)
if ((signs > 0)); then
  big_sign=$work/big-sign.c
  big_file "$big_sign" with-sign
  cat "$big_sign" > /dev/null
  compare "(a) the same with the $signs files that show the sign, $(($(stat -c %s "$big_sign") >> 20)) MiB, against wc -l" nothing -- \
    wc -l "$big_sign" -- "$tool" "$big_sign"
else
  echo "(a) no file shows the sign: no Linux sources (install linux-source as root)"
fi

# --- (c) 256 MiB with one nested comment in every KiB, rewritten each run.
dense=$work/dense.c
if [[ ! -f $dense.orig ]]; then
  {
    printf '/* outer /* inner */ still outer */\n'
    printf 'x%.0s' {1..986}
    printf '\n'
  } > "$work/dense-unit.c"
  for _ in {1..16}; do cat "$work/dense-unit.c"; done > "$work/dense-16k.c"
  for _ in {1..16384}; do cat "$work/dense-16k.c"; done > "$dense.orig"
fi
fresh_dense() { cp "$dense.orig" "$dense"; }
compare "(c) 256 MiB, a nest in every KiB, against wc -l" fresh_dense -- \
  wc -l "$dense" -- "$tool" "$dense"
mb_per_s=$(awk -v size="$(stat -c %s "$dense")" -v t="$tool_median" \
  'BEGIN {print size / 1e6 / t}')
printf '(c) %.0f MB/s\n' "$mb_per_s"
cmp -s "$dense" <(sed 's|/\* inner \*/|/  inner * |' "$dense.orig") ||
  echo "(c) WRONG RESULT"

# --- (d) peak resident memory.
printf '/* /* */ */' > "$work/small.c"
huge=$work/huge.c
if [[ ! -f $huge ]]; then
  truncate -s $((9 << 29)) "$huge"
  printf '/* /* */ */' >> "$huge"
fi
peak_kib() { /usr/bin/time -f %M "$tool" "$1" < /dev/null 2>&1 > /dev/null | tail -1; }
small_kib=$(peak_kib "$work/small.c")
big_kib=$(peak_kib "$big")
huge_kib=$(peak_kib "$huge")
printf '(d) peak RSS: 11 bytes %d KiB, 1 GiB %d KiB, 4.5 GiB %d KiB; 4.5 GiB minus 11 bytes: %d KiB\n' \
  "$small_kib" "$big_kib" "$huge_kib" $((huge_kib - small_kib))
# Every pass over a 4 GiB file of openers, none closed: the filter's and the
# nesting reading's depth reach 2^31, and the file is refused.
openers=$work/openers.c
if [[ ! -f $openers ]]; then
  printf '/*%.0s' {1..32768} > "$openers.unit"
  for _ in {1..64}; do cat "$openers.unit"; done > "$openers.4m"
  for _ in {1..1024}; do cat "$openers.4m"; done > "$openers"
  rm "$openers.unit" "$openers.4m"
fi
openers_kib=$(peak_kib "$openers")
printf '(d) peak RSS: 4 GiB of openers %d KiB; minus 11 bytes: %d KiB\n' \
  "$openers_kib" $((openers_kib - small_kib))
# A 70,000-deep nest past a banner, mended by the nesting rewrite.
deep=$work/deep.c
{
  printf '//****\n//****\n'
  printf '/*%.0s' {1..70000}
  printf '*/%.0s' {1..70000}
} > "$deep"
deep_kib=$(peak_kib "$deep")
printf '(d) peak RSS: a 70,000-deep nest %d KiB; minus 11 bytes: %d KiB\n' \
  "$deep_kib" $((deep_kib - small_kib))

# --- (e) the banner style: every file changed by the filter, none broken.
if [[ -d $work/linux ]]; then
  banner_tree=$work/linux-banner
  if [[ ! -d $banner_tree ]]; then
    (cd "$work/linux" && BANNER_TREE=$banner_tree.tmp perl -0 -ne '
      chomp; my $to = "$ENV{BANNER_TREE}/$_";
      (my $dir = $to) =~ s{/[^/]*$}{}; system("mkdir", "-p", $dir) unless -d $dir;
      open(my $in, "<:raw", $_) or die; open(my $out, ">:raw", $to) or die;
      print $out "//****************************************\n",
                 "//* Part of the Linux sources.\n",
                 "//****************************************\n";
      local $/; my $text = <$in>; print {$out} $text;' < "$work/files0")
    mv "$banner_tree.tmp" "$banner_tree"
  fi
  sum_tree() { (cd "$banner_tree" && xargs -0 -a "$work/files0" cat | md5sum); }
  before=$(sum_tree)
  (cd "$banner_tree" && xargs -0 -a "$work/files0" "$tool" < /dev/null > "$work/banner.out")
  refused=$(iconv -f CP932 -t UTF-8 "$work/banner.out" | grep -c 'は書き換えませんでした' || true)
  [[ $(sum_tree) == "$before" ]] || echo "(e) WRONG RESULT: a file was changed"
  echo "(e) files refused: $refused"
  in_banner_tree() { (cd "$banner_tree" && "$@"); }
  compare "(e) xargs -0 over $count banner-style files, against xargs -0 wc -l" nothing -- \
    in_banner_tree xargs -0 -a "$work/files0" wc -l -- \
    in_banner_tree xargs -0 -a "$work/files0" "$tool"
else
  echo "(e) skipped: no Linux sources (install linux-source as root)"
fi

# --- (f) a folder argument: the walk, then the files, in one process.
if [[ -d $work/linux ]]; then
  # Its own copy, since the tool rewrites what (b)'s first pass left.
  folder_tree=$work/linux-folder
  if [[ ! -d $folder_tree ]]; then
    cp -a "$work/linux" "$folder_tree.tmp"
    mv "$folder_tree.tmp" "$folder_tree"
  fi
  # What the walk takes, as find names it (the Linux tree holds no .cc,
  # .cpp or other C++ source below a folder that is not hidden).
  (cd "$folder_tree" && find . -path '*/.*' -prune -o -type f \
    -regextype posix-extended -iregex '.*\.(c|h|cc|cpp|cxx|hh|hpp|hxx|inl|ipp|tcc)' \
    -print0) > "$work/folder-files0"
  listed=$(tr -cd '\0' < "$work/folder-files0" | wc -c)
  refusals() { iconv -f CP932 -t UTF-8 | grep 'は書き換えませんでした' |
    sed -E 's/^ファイル (\.\/)?//' | sort; }
  # The same changes and refusals as the files given one by one, on two
  # fresh copies of the tree.
  rm -rf "$work/f-by-folder" "$work/f-by-files"
  cp -a "$folder_tree" "$work/f-by-folder"
  cp -a "$folder_tree" "$work/f-by-files"
  (cd "$work/f-by-folder" && "$tool" . < /dev/null > "$work/f-folder.out")
  (cd "$work/f-by-files" && xargs -0 -a "$work/folder-files0" "$tool" < /dev/null > "$work/f-files.out")
  by_folder_count=$(iconv -f CP932 -t UTF-8 "$work/f-folder.out" | sed -n 's/^\([0-9]*\)個のファイルを処理します$/\1/p')
  echo "(f) the folder stands for $by_folder_count files; find lists $listed"
  [[ $by_folder_count -eq $listed ]] || echo "(f) WRONG RESULT: counts differ"
  cmp -s <(refusals < "$work/f-folder.out") <(refusals < "$work/f-files.out") ||
    echo "(f) WRONG RESULT: the refusals differ"
  echo "(f) files refused: $(refusals < "$work/f-folder.out" | wc -l)"
  diff -rq "$work/f-by-folder" "$work/f-by-files" > /dev/null ||
    echo "(f) WRONG RESULT: the trees differ"
  rm -rf "$work/f-by-folder" "$work/f-by-files"
  in_folder_tree() { (cd "$folder_tree" && "$@"); }
  find_wc() {
    find . -path '*/.*' -prune -o -type f -regextype posix-extended \
      -iregex '.*\.(c|h|cc|cpp|cxx|hh|hpp|hxx|inl|ipp|tcc)' -print0 |
      xargs -0 wc -l
  }
  compare "(f) the Linux sources as one folder, against find | xargs -0 wc -l" nothing -- \
    in_folder_tree find_wc -- in_folder_tree "$tool" .
  folder_kib=$(cd "$folder_tree" && /usr/bin/time -f %M "$tool" . < /dev/null 2>&1 > /dev/null | tail -1)
  printf '(f) peak RSS: the Linux sources as one folder %d KiB\n' "$folder_kib"
else
  echo "(f) skipped: no Linux sources (install linux-source as root)"
fi
mkdir -p "$work/one-file-folder"
printf '/* /* */ */' > "$work/one-file-folder/small.c"
one_folder_kib=$(peak_kib "$work/one-file-folder")
printf '(f) peak RSS: a folder of one 11-byte file %d KiB; minus 11 bytes alone: %d KiB\n' \
  "$one_folder_kib" $((one_folder_kib - small_kib))
wide_tree=$work/wide-tree
if [[ ! -d $wide_tree ]]; then
  mkdir -p "$wide_tree.tmp"
  (cd "$wide_tree.tmp" && for d in $(seq -w 0 99); do
    mkdir "d$d" && (cd "d$d" && for f in $(seq -w 0 999); do printf 'int x%s;\n' "$f" > "f$f.c"; done)
  done)
  mv "$wide_tree.tmp" "$wide_tree"
fi
compare "(f) a tree of 100,000 files, against find | xargs -0 wc -l" nothing -- \
  bash -c "cd '$wide_tree' && find . -name '*.c' -print0 | xargs -0 wc -l" -- \
  "$tool" "$wide_tree"
deep_tree=$work/deep-tree
if [[ ! -d $deep_tree ]]; then
  path=$deep_tree
  for level in $(seq -w 0 99); do path=$path/level$level-folder; done
  mkdir -p "$path"
  printf '/* /* */ */' > "$path/deep.c"
  cp "$path/deep.c" "$deep_tree/top.c"
fi
deep_path=$(find "$deep_tree" -name deep.c)
echo "(f) the deepest path: ${#deep_path} characters"
compare "(f) a tree 100 levels deep, against find | xargs -0 wc -l" nothing -- \
  bash -c "find '$deep_tree' -name '*.c' -print0 | xargs -0 wc -l" -- \
  "$tool" "$deep_tree"

# --- (g) the banner style, where every file goes to the clean reading:
# the uniform file, the same function over and over, and files in the varied
# style of SDK sources from several seeds (bench/banner_style.h).
check_banner_file() {  # FILE: the filter would change it, and it reads clean
  [[ -n $("$filter_changes" <<< "$1" 2> /dev/null) ]] ||
    echo "(g) WRONG TEXT: the filter would not change $1"
  local sum
  sum=$(md5sum < "$1")
  "$tool" "$1" < /dev/null | iconv -f CP932 -t UTF-8 |
    grep 'は書き換えませんでした' && echo "(g) WRONG RESULT: $1 refused"
  [[ $(md5sum < "$1") == "$sum" ]] || echo "(g) WRONG RESULT: $1 changed"
}
for style in uniform ${BANNER_SEEDS:-1 2 3}; do
  banner_file=$work/banner-style-$style.c
  if [[ ! -f $banner_file ]]; then
    "$banner_style" "$style" 100000000 mark > "$work/banner-style.tmp"
    mv "$work/banner-style.tmp" "$banner_file"
  fi
  check_banner_file "$banner_file"
  cat "$banner_file" > /dev/null
  label=$([[ $style == uniform ]] && echo uniform || echo "varied, seed $style")
  compare "(g) $(($(stat -c %s "$banner_file") / 1000000)) MB in the banner style ($label), against wc -l" nothing -- \
    wc -l "$banner_file" -- "$tool" "$banner_file"
done
# 2,000 files of 50 KB in the varied style, each from a seed of its own.
banner_tree=$work/banner-style-varied-tree
if [[ ! -d $banner_tree ]]; then
  mkdir -p "$banner_tree.tmp"
  "$banner_style" tree "$banner_tree.tmp" 2000 50000 1
  mv "$banner_tree.tmp" "$banner_tree"
fi
(cd "$banner_tree" && find . -name '*.c' -print0 | sort -z) > "$work/banner-files0"
check_banner_file "$banner_tree/f0001.c"
in_banner_style_tree() { (cd "$banner_tree" && "$@"); }
compare "(g) 2,000 files of 50 KB in the varied banner style through xargs, against xargs wc -l" nothing -- \
  in_banner_style_tree xargs -0 -a "$work/banner-files0" wc -l -- \
  in_banner_style_tree xargs -0 -a "$work/banner-files0" "$tool"

# --- (k) dense text in two more styles (bench/code_style.h), 100 MB from
# each seed of CODE_SEEDS (default 1 2 3), read whole by the compiler's
# reading: C++, which the filter would change and which reads clean, and
# kernel-style C, which the filter leaves but which holds a "*/" in a string.
code_style=$root/build/bench/bench/code_style
for style in cpp kernel; do
  for seed in ${CODE_SEEDS:-1 2 3}; do
    code_file=$work/$style-style-$seed.c
    if [[ ! -f $code_file ]]; then
      "$code_style" "$style" "$seed" 100000000 > "$work/code-style.tmp"
      mv "$work/code-style.tmp" "$code_file"
    fi
    sum=$(md5sum < "$code_file")
    "$tool" "$code_file" < /dev/null | iconv -f CP932 -t UTF-8 |
      grep 'は書き換えませんでした' && echo "(k) WRONG RESULT: $code_file refused"
    [[ $(md5sum < "$code_file") == "$sum" ]] || echo "(k) WRONG RESULT: $code_file changed"
    cat "$code_file" > /dev/null
    compare "(k) 100 MB of $style style, seed $seed, against wc -l" nothing -- \
      wc -l "$code_file" -- "$tool" "$code_file"
  done
done

# --- (u) UTF-16 files with a byte-order mark.
big16=$work/big16.c
if [[ ! -f $big16 ]]; then
  # Every byte of (a)'s text as one unit, whole files of it to 512 MiB:
  # nothing to rewrite there either, and no comment cut open at the end.
  c_text_unit > "$work/unit16.c"
  { printf '\xff\xfe'
    for ((size = 0; size < 1 << 29; size += $(stat -c %s "$work/unit16.c"))); do
      cat "$work/unit16.c"
    done | iconv -f LATIN1 -t UTF-16LE; } > "$big16.tmp"
  mv "$big16.tmp" "$big16"
fi
cat "$big16" > /dev/null
compare "(u) $(($(stat -c %s "$big16") >> 20)) MiB UTF-16 file with nothing to rewrite, against wc -l" nothing -- \
  wc -l "$big16" -- "$tool" "$big16"
printf '(u) peak RSS: the UTF-16 file %d KiB; minus 11 bytes: %d KiB\n' \
  "$(peak_kib "$big16")" $(($(peak_kib "$big16") - small_kib))
dense16=$work/dense16.c
if [[ ! -f $dense16.orig ]]; then
  {
    printf '/* outer /* inner */ still outer */\n'
    printf 'x%.0s' {1..474}
    printf '\n'
  } > "$work/dense16-unit.c"  # 512 bytes: 1 KiB as UTF-16
  for _ in {1..32}; do cat "$work/dense16-unit.c"; done > "$work/dense16-16k.c"
  { printf '\xff\xfe'
    for _ in {1..8192}; do cat "$work/dense16-16k.c"; done | iconv -f LATIN1 -t UTF-16LE
  } > "$dense16.orig"
fi
fresh_dense16() { cp "$dense16.orig" "$dense16"; }
compare "(u) 256 MiB UTF-16, a nest in every KiB, against wc -l" fresh_dense16 -- \
  wc -l "$dense16" -- "$tool" "$dense16"
printf '(u) %.0f MB/s\n' "$(awk -v size="$(stat -c %s "$dense16")" -v t="$tool_median" \
  'BEGIN {print size / 1e6 / t}')"
cmp -s "$dense16" <({ printf '\xff\xfe'; for _ in {1..8192}; do cat "$work/dense16-16k.c"; done |
  sed 's|/\* inner \*/|/  inner * |' | iconv -f LATIN1 -t UTF-16LE; }) ||
  echo "(u) WRONG RESULT"

# --- (h) a cold cache: every file read from the disk.
if [[ -w /proc/sys/vm/drop_caches ]] && sync && echo 3 > /proc/sys/vm/drop_caches 2> /dev/null; then
  echo "(h) the page cache is dropped before every run (sync; echo 3 > /proc/sys/vm/drop_caches)"
  cold_files() { sync; echo 3 > /proc/sys/vm/drop_caches; }
else
  echo "(h) the page cache may not be dropped here: each file's pages are evicted with posix_fadvise(DONTNEED) instead; directories and inodes stay cached"
  cold_files() {
    python3 -c '
import os, sys
for name in sys.stdin.buffer.read().split(b"\0"):
    if not name: continue
    try:
        fd = os.open(name, os.O_RDONLY)
    except OSError:
        continue
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)' < "$cold_list"
  }
fi
jobs=$(nproc)
if [[ -d $work/linux ]]; then
  cold_list=$work/folder-files0-abs
  (cd "$folder_tree" && tr '\0' '\n' < "$work/folder-files0" | sed "s|^\./|$folder_tree/|" | tr '\n' '\0') > "$cold_list"
  find_wc_parallel() {
    find . -path '*/.*' -prune -o -type f -regextype posix-extended \
      -iregex '.*\.(c|h|cc|cpp|cxx|hh|hpp|hxx|inl|ipp|tcc)' -print0 |
      xargs -0 -P"$jobs" -n 1000 wc -l
  }
  compare "(h) cold: the Linux sources as one folder, against find | xargs -0 -P$jobs -n 1000 wc -l" cold_files -- \
    in_folder_tree find_wc_parallel -- in_folder_tree "$tool" .
  compare "(h) cold: the same list through xargs -0, against xargs -0 -P$jobs -n 1000 wc -l" cold_files -- \
    in_folder_tree xargs -0 -P"$jobs" -n 1000 -a "$work/folder-files0" wc -l -- \
    in_folder_tree xargs -0 -a "$work/folder-files0" "$tool"
  cold_kib=$(cold_files; cd "$folder_tree" && /usr/bin/time -f %M "$tool" . < /dev/null 2>&1 > /dev/null | tail -1)
  printf '(h) peak RSS: the Linux sources as one folder, cold, %d KiB\n' "$cold_kib"
  (cd "$folder_tree" && "$read_ahead_cost" "$runs" .) | sed 's/^/(h) warm, the Linux sources as one folder in one process: /'
else
  echo "(h) skipped: no Linux sources (install linux-source as root)"
fi
cold_list=$work/big-list0
printf '%s\0' "$big" > "$cold_list"
compare "(h) cold: $(($(stat -c %s "$big") >> 20)) MiB C file, against wc -l" cold_files -- \
  wc -l "$big" -- "$tool" "$big"
