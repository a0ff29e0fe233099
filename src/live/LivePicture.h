#pragma once
// The picture on screen and what it carries: the decoded image, the parsed
// analysis data and the state of the status panels. One complete picture from
// LiveReceiver goes in through show(); the window paints image() and hands
// analysis() to AnalysisPainter.

#include <QByteArrayView>
#include <QImage>

#include "live/AnalysisData.h"
#include "live/JpegDecoder.h"

namespace quorva::live {

class LivePicture {
public:
    // The area editor's image plane.
    static constexpr QSize kEditorSize{800, 600};

    // Decodes the picture; when it decodes, parses its analysis data and, if
    // that has a status element, takes over the status. A picture that does
    // not decode changes nothing and returns false.
    bool show(QByteArrayView picture);

    bool hasPicture() const { return !m_decoder.image().isNull(); }
    const QImage& image() const { return m_decoder.image(); }
    const AnalysisData& analysis() const { return m_analysis; }
    // Status panels keep their state until a picture brings a status element.
    const LiveStatus& status() const { return m_status; }
    bool hasStatus() const { return m_hasStatus; }
    const QString& errorText() const { return m_decoder.errorText(); }
    const JpegDecoder& decoder() const { return m_decoder; }

    // How long the last show() spent decoding and parsing; read by the
    // command line figures and the benchmarks, never by the window.
    struct Times {
        qint64 decodeNs = 0;
        qint64 parseNs = 0;
    };
    const Times& lastTimes() const { return m_times; }

    // The current picture stretched onto the 800 x 600 plane, for the area
    // editor's background; a null image when no picture was shown yet.
    QImage editorBackground() const;

private:
    JpegDecoder m_decoder;
    AnalysisData m_analysis;
    LiveStatus m_status;
    bool m_hasStatus = false;
    Times m_times;
};

}  // namespace quorva::live
