#pragma once
// Whether a program wrote a file the safe way, read from an `strace -f` log
// of it: a scratch file synced, renamed to the file's name, then the folder
// synced so that the new name is on the disk too.
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tv::test {

// The strace options that log what SyncedRename reads.
inline QStringList SyncTraceOptions(const QString& log) {
  return {"-f", "-qq", "-o", log, "-e", "trace=openat,fsync,fdatasync,close,rename,renameat,renameat2"};
}

struct SyncTrace {
  bool sawFolder = false;  // a call on the folder or a file in it was logged
  bool renamed = false;    // a file took `target`'s name by a rename
  bool synced = false;     // a scratch file was synced before that rename
  bool folderSynced = false;
  QString head;            // the logged calls on the folder, for a failure message
};

// The log's calls, each whole (strace pads a short thread id with blanks): a call another thread cut short ("<unfinished
// ...>") is joined with its rest ("<... name resumed>") where the rest comes.
inline QStringList StraceCalls(const QString& log) {
  static const QRegularExpression cut(R"re(^(\d+)\s+(.*) <unfinished \.\.\.>$)re"),
      rest(R"re(^(\d+)\s+<\.\.\. \w+ resumed>(.*)$)re");
  QStringList calls;
  QMap<QString, QString> open;  // a thread's call cut short
  for (const QString& line : log.split('\n')) {
    if (auto m = cut.match(line); m.hasMatch()) {
      open[m.captured(1)] = m.captured(2);
    } else if (auto m = rest.match(line); m.hasMatch()) {
      calls << m.captured(1) + " " + open.take(m.captured(1)) + m.captured(2);
    } else if (!line.isEmpty()) {
      calls << line;
    }
  }
  return calls;
}

// Reads the log at `logPath`: files whose path begins with `scratchPrefix`,
// the rename to `target`, and `folder`, as the calls came.
inline SyncTrace SyncedRename(const QString& logPath, const QString& scratchPrefix, const QString& target,
                              const QString& folder) {
  SyncTrace t;
  QFile in(logPath);
  if (!in.open(QIODevice::ReadOnly)) return t;
  const QString log = QString::fromUtf8(in.readAll());
  static const QRegularExpression openat(R"re(^(\d+)\s+openat\([^"]*"([^"]*)".*\) = (\d+)$)re"),
      sync(R"re(^(\d+)\s+f(?:data)?sync\((\d+)\))re"), rename(R"re(^\d+\s+rename(?:at2?)?\(.*"([^"]*)".*"([^"]*)")re");
  // What each descriptor was last opened on: the program is one process,
  // whose threads share their descriptors.
  QMap<QString, QString> opened;
  for (const QString& call : StraceCalls(log)) {
    if (call.contains(folder)) {
      t.sawFolder = true;
      t.head += call + "\n";
    }
    if (auto m = openat.match(call); m.hasMatch()) {
      opened[m.captured(3)] = m.captured(2);
    } else if (auto m = sync.match(call); m.hasMatch()) {
      const QString path = opened.value(m.captured(2));
      if (path.startsWith(scratchPrefix) && !t.renamed) t.synced = true;
      if (path == folder && t.renamed) t.folderSynced = true;
    } else if (auto m = rename.match(call); m.hasMatch() && m.captured(2) == target) {
      t.renamed = true;
    }
  }
  return t;
}

}  // namespace tv::test
