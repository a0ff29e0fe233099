// Runs one of the program's writers that only the windows reach, as the
// window would call it, so the save-fault test can put the fault injector
// under it: save_writer WRITER TARGET [SHIPPED]. Exit 0 when the writer says
// it saved, 1 with its error on standard error when it says it did not, 2 for
// wrong usage.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "app/ProgramFolder.h"
#include "core/SafeSave.h"
#include "dvr/DvrView.h"
#include "editor/EditorPicture.h"
#include "i18n/LanguageFile.h"
#include "network/AddressList.h"
#include "network/NtpServerFile.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

// A picture with something on it, so JPEG and BMP have real content.
QImage testPicture() {
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QPainter p(&picture);
    p.fillRect(100, 100, 300, 200, Qt::yellow);
    p.drawLine(0, 0, 799, 599);
    return picture;
}

int report(bool ok, const QString& error) {
    if (ok) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString writer = args[1];
    const QString target = args[2];
    QString error;
    if (writer == u"network-ini") {
        network::AddressList list;
        list.setCell(0, network::AddressList::Label, u"Halle 3"_s);
        list.setCell(0, network::AddressList::Address, u"127.0.0.1"_s);
        list.setCell(0, network::AddressList::Port, u"8181"_s);
        return report(network::saveAddressList(target, list, &error), error);
    }
    if (writer == u"ntp-ini")
        return report(network::writeNtpServerFile(
                          target, {u"ptb.de"_s, u"pool.ntp.org"_s, u"time.example"_s}, &error),
                      error);
    if (writer == u"language-ini")
        return report(i18n::writeLanguageIni(target, u"English.txt"_s, &error), error);
    if (writer == u"editor-bmp")
        return report(saveEditorPicture(testPicture(), target, PictureFilter::Bmp, &error), error);
    if (writer == u"editor-jpg")
        return report(saveEditorPicture(testPicture(), target, PictureFilter::Jpg, &error), error);
    if (writer == u"viewer-jpg") {
        // What the SD viewer's "save" writes: the view with its overlays.
        error =
            saveImageSafely(target, dvr::renderView(testPicture(), nullptr, {true, true}), "JPG");
        return report(error.isEmpty(), error);
    }
    if (writer == u"seed" && args.size() == 4) {
        const PreparedFolder r = prepareProgramFolder(target, args[3]);
        return report(r.ok, r.error);
    }
    return 2;
}
