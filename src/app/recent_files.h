#pragma once
// What the viewer remembers between runs (QSettings of the user): the report files opened
// last, newest first, and the folders the open and save dialogs used last.

#include <QString>
#include <QStringList>

namespace qb6::app {

class RecentFiles {
  public:
    static constexpr int kMaxFiles = 8;

    QStringList Files() const;
    // Puts `path` first (once); the oldest beyond kMaxFiles go.
    void Add(const QString& path);
    void Remove(const QString& path);

    // The folder of the last report file opened; the user's home folder at first.
    QString OpenFolder() const;
    void SetOpenFolder(const QString& folder);
    // The folder of the last grade file or PDF file saved; the open folder at first.
    QString SaveFolder() const;
    void SetSaveFolder(const QString& folder);
};

}  // namespace qb6::app
