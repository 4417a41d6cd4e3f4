/*
 * Keeps the list of recent files and the last used folders in QSettings. Each call reads or writes
 * the settings afresh, so no object holds a copy that could go stale.
 */
#include "app/recent_files.h"

#include <QDir>
#include <QSettings>

namespace qb6::app {

namespace {

const QString kFilesKey = QStringLiteral("Zuletzt/Dateien");
const QString kOpenFolderKey = QStringLiteral("Zuletzt/Oeffnen");
const QString kSaveFolderKey = QStringLiteral("Zuletzt/Speichern");

}  // namespace

QStringList RecentFiles::Files() const {
    return QSettings().value(kFilesKey).toStringList();
}

void RecentFiles::Add(const QString& path) {
    QStringList files = Files();
    // Removing first prevents duplicates and moves a known file to the front: adding b to (a, b)
    // gives (b, a). Paths must match exactly, including case.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxFiles)
        files.removeLast();
    QSettings().setValue(kFilesKey, files);
}

void RecentFiles::Remove(const QString& path) {
    QStringList files = Files();
    files.removeAll(path);
    QSettings().setValue(kFilesKey, files);
}

QString RecentFiles::OpenFolder() const {
    return QSettings().value(kOpenFolderKey, QDir::homePath()).toString();
}

void RecentFiles::SetOpenFolder(const QString& folder) {
    QSettings().setValue(kOpenFolderKey, folder);
}

QString RecentFiles::SaveFolder() const {
    // Until a save folder is stored, the open folder is used, and failing that the home folder.
    return QSettings().value(kSaveFolderKey, OpenFolder()).toString();
}

void RecentFiles::SetSaveFolder(const QString& folder) {
    QSettings().setValue(kSaveFolderKey, folder);
}

}  // namespace qb6::app
