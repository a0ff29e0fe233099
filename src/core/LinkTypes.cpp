#include "core/LinkTypes.h"

using namespace Qt::StringLiterals;

namespace quorva {

QString videoSuffix(VideoKind kind) {
    switch (kind) {
        case VideoKind::Mjpeg:
            return u" - MJPEG"_s;
        case VideoKind::Mpeg4:
            return u" - MPEG4"_s;
        case VideoKind::H264:
            return u" - H264"_s;
        case VideoKind::Unknown:
            break;
    }
    return {};
}

}  // namespace quorva
