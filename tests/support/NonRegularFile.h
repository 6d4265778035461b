#pragma once
// Something other than a regular file at a path, for the tests of what a
// writer refuses to replace.

#include <QByteArray>
#include <QString>

namespace qmr::test {

// Made at `path` by its constructor, one of:
//   "link"        a symbolic link to `pointee`, made as a file holding `pointeeBytes`
//   "dangling"    a symbolic link to `pointee`, which does not exist
//   "folder-link" a symbolic link to `pointee`, made as an empty folder
//   "folder"      a folder with one folder ("inside") in it
//   "fifo"        a FIFO
//   "socket"      a bound Unix socket (closed when this object ends)
//   "device"      a character device, as /dev/null is (root only)
class NonRegularFile {
public:
    NonRegularFile(const QString &kind, const QString &path, const QString &pointee = QString(),
                   const QByteArray &pointeeBytes = "pointee");
    ~NonRegularFile();
    NonRegularFile(const NonRegularFile &) = delete;
    NonRegularFile &operator=(const NonRegularFile &) = delete;

    // Empty when it was made; otherwise why not.
    QString error() const { return error_; }
    // A device could not be made by this account.
    bool needsRoot() const { return needsRoot_; }

private:
    int socket_ = -1;
    bool needsRoot_ = false;
    QString error_;
};

} // namespace qmr::test
