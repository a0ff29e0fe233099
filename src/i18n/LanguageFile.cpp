#include "i18n/LanguageFile.h"

#include "core/BoundedRead.h"
#include "core/SafeSave.h"
#include "core/Text.h"
#include "setup/SetupData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace quorva::i18n {
namespace {

// Lines without their CR LF or LF; a last line without a line end counts too.
QList<QByteArrayView> splitLines(QByteArrayView bytes) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0) end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.append(line);
        start = next;
    }
    return lines;
}

bool isHeader(QByteArrayView line) {
    // Headers are plain ASCII, so the raw bytes compare as they are.
    if (line.size() < 3 || line.front() != '#' || line.back() != '#') return false;
    return sectionForHeader(QString::fromLatin1(line)).has_value();
}

QStringList readTextLines(const QList<QByteArrayView>& lines, qsizetype from) {
    QStringList texts;
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        // A section that lost its end line stops at the next header instead of
        // running into it.
        if (isHeader(line)) break;
        const qsizetype hash = line.indexOf('#');
        if (hash < 0) continue;
        const QByteArrayView text = line.sliced(hash + 1).first(
            std::min<qsizetype>(line.size() - hash - 1, kMaxTextLength));
        if (text == "END#") break;
        if (texts.size() < kMaxSectionLines) texts.append(fromWin1252(text));
    }
    return texts;
}

}  // namespace

QString LanguageFile::line(Section s, int n) const {
    const QStringList l = lines(s);
    return n >= 1 && n <= l.size() ? l.at(n - 1) : QString();
}

LanguageFile parseLanguageFile(QByteArrayView bytes) {
    LanguageFile file;
    const QList<QByteArrayView> lines = splitLines(bytes);
    const auto headerBytes = [](Section s) { return sectionInfo(s).header.toLatin1(); };

    if (!lines.isEmpty() && lines.front() == headerBytes(Section::Unit1))
        file.setLines(Section::Unit1, readTextLines(lines, 1));

    for (std::size_t k = 1; k < kSections.size(); ++k) {
        const Section s = kSections[k].section;
        const QByteArray header = headerBytes(s);
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
            if (lines.at(i) == header) at = i;
        // The search for a missing section ends at the end of the file, where
        // every later section is missing as well.
        if (at < 0) break;
        file.setLines(s, readTextLines(lines, at + 1));
    }
    return file;
}

std::optional<LanguageFile> loadLanguageFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    if (f.size() > kMaxLanguageFileSize) return std::nullopt;
    const QByteArray bytes = readAtMost(f, kMaxLanguageFileSize + 1);
    if (bytes.size() > kMaxLanguageFileSize) return std::nullopt;
    return parseLanguageFile(bytes);
}

std::optional<QString> parseLanguageIni(QByteArrayView bytes) {
    // The name starts after the first "=" within 50 characters of offset 1
    // and runs to the end of that line, at most 99 characters.
    if (bytes.size() < 2) return std::nullopt;
    const QByteArrayView rest = bytes.sliced(1);
    const qsizetype eq = rest.first(std::min<qsizetype>(rest.size(), 50)).indexOf('=');
    if (eq < 0) return std::nullopt;
    QByteArrayView name = rest.sliced(eq + 1);
    const qsizetype cr = name.indexOf('\r');
    const qsizetype lf = name.indexOf('\n');
    qsizetype end = name.size();
    if (cr >= 0) end = std::min(end, cr);
    if (lf >= 0) end = std::min(end, lf);
    name = name.first(std::min<qsizetype>(end, kMaxTextLength));
    // Windows drops trailing blanks from file names when it opens them.
    while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\t')) name.chop(1);
    if (name.isEmpty()) return std::nullopt;
    return fromWin1252(name);
}

LanguageIniResult readLanguageIni(const QString& programFolder) {
    LanguageIniResult result;
    QFile f(QDir(programFolder).filePath(kLanguageIniName.toString()));
    if (!f.open(QIODevice::ReadOnly)) return result;
    const std::optional<QString> name = parseLanguageIni(f.read(4096));
    if (!name) {
        result.status = LanguageIniResult::Status::NoName;
        return result;
    }
    // The file is written on Windows: its names may use backslashes.
    QString relative = *name;
    relative.replace(u'\\', u'/');
    result.status = LanguageIniResult::Status::Ok;
    result.languageFile = QDir(programFolder).filePath(relative);
    return result;
}

QString languageIniEntry(const QString& programFolder, const QString& chosenFile) {
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QString chosen = QDir::cleanPath(QFileInfo(chosenFile).absoluteFilePath());
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (chosen.startsWith(prefix)) return QDir::toNativeSeparators(chosen.mid(prefix.size()));
    return QDir::toNativeSeparators(chosen);
}

QByteArray languageIniBytes(const QString& entry) {
    return "[Language]\r\nSpeech=" + toWin1252(entry);
}

bool writeLanguageIni(const QString& programFolder, const QString& entry, QString* error) {
    const QString failure = saveFileSafely(
        QDir(programFolder).filePath(kLanguageIniName.toString()), languageIniBytes(entry));
    if (error) *error = failure;
    return failure.isEmpty();
}

QString mainWindowTitle(const QString& programTitle, QStringView fileName) {
    QString title = programTitle + u"   V"_s + QString::number(kImageVersion[0]) + u'.' +
                    QString::number(kImageVersion[1]) + QString::number(kImageVersion[2]);
    if (!fileName.isEmpty()) title += QString(10, u' ') + fileName.toString();
    return title;
}

}  // namespace quorva::i18n
