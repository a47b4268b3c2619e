#ifndef UNNEST_TOOL_MESSAGES_H_
#define UNNEST_TOOL_MESSAGES_H_

// The tool's console texts. "%d" stands for a number, "%s" for a path and
// "%l" for lines of a file ("12", "1-5"), joined by kLineJoin; "\n" is a
// line end. Each text is kept as the Shift_JIS bytes that the tool
// prints by default and as the same text in UTF-8 for terminals that show
// UTF-8; a test checks that the two agree.
enum class Message {
  kBanner,
  kFileCount,
  kFileIndex,
  kOpenFailed,
  kUnfinished,
  kCommentsDiffer,
  kCommentNeverCloses,
  kPrompt,
  // The summary of a run with a folder among its arguments.
  kRewrittenCount,
  kRewrittenPath,
  kCheckCount,
  kLineJoin,
};

struct MessageText {
  const char* shift_jis;
  const char* utf8;
};

const MessageText& TextOf(Message message);

#endif  // UNNEST_TOOL_MESSAGES_H_
