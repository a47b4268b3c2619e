#include <linux/magic.h>
#include <sys/vfs.h>

#include "tool/platform-posix.h"

namespace {

bool OfPseudoKind(int fd) {
  struct statfs system;
  if (fstatfs(fd, &system) != 0) return false;
  // Spelled out where an older linux/magic.h lacks the name.
  constexpr unsigned long kKinds[] = {
      PROC_SUPER_MAGIC, SYSFS_MAGIC,        DEBUGFS_MAGIC,
      0x74726163,  // tracefs
      SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
      0x63677270,  // cgroup2
      0xcafe4a11,  // bpf
      0x62656570,  // configfs
      0xde5e81e4,  // efivarfs
      0x6165676c,  // pstore
      0x65735543,  // fusectl
      0x42494e4d,  // binfmt_misc
      0xf97cff8c,  // selinuxfs
      0x43415d53,  // smackfs
  };
  const auto kind = static_cast<unsigned long>(system.f_type);
  for (unsigned long pseudo : kKinds) {
    if (kind == pseudo) return true;
  }
  return false;
}

}  // namespace

// Asked once a device: the files of a tree mostly share one, and a file
// system's statfs may sum counters over every processor. A device number
// names one file system while it is mounted.
bool OnPseudoFileSystem(int fd, dev_t device) {
  static bool asked = false;
  static dev_t last_device;
  static bool last_answer;
  if (!asked || device != last_device) {
    last_answer = OfPseudoKind(fd);
    last_device = device;
    asked = true;
  }
  return last_answer;
}
