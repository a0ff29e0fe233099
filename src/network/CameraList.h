#pragma once
// camera.txt: the makers of streaming cameras, their codes, URL schemes and
// types, read from the program's working folder at start.
//
//   line 1   ignored
//   line 2   a number (read, not used)
//   "#N-Name"        a maker; makers are numbered from 1 in file order
//   maker 1:         the two lines after its "#" line are its two types
//   other makers:    code line (characters 2-4 are the maker code), scheme line
//                    ("h..." http, anything else rtsp), then one line per type,
//                    ended by a line shorter than two characters
//
// Lines are cut after 119 characters, and the list is bounded: at most
// kMaxMakers makers with kMaxTypes types each; what lies beyond is ignored.

#include <optional>

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorva::network {

struct CameraMaker {
    QString name;
    std::optional<int> code;  // none for maker 1, which has no code line
    bool rtsp = false;
    QStringList types;
};

struct CameraList {
    static constexpr int kMaxLineLength = 119;
    static constexpr int kMaxMakers = 255;
    static constexpr int kMaxTypes = 100;
    // The most of the file that is looked at.
    static constexpr qsizetype kMaxFileBytes = 1 << 20;

    QList<CameraMaker> makers;

    // The first maker (in file order) whose code line gives `code`; maker 1
    // never matches.
    std::optional<int> makerWithCode(int code) const;
};

CameraList parseCameraList(QByteArrayView bytes);
// Reads the file; a missing or unreadable file gives an empty list.
CameraList readCameraList(const QString& path);

}  // namespace quorva::network
