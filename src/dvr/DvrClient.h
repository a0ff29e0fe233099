#pragma once
// The two SD-card exchanges over the device link: the picture table
// ("SDDAT", 240004 bytes) and one picture ("GETSD" and its number). Both are
// bare texts on the link's socket; the replies come in pieces through the
// link's stream handlers while the matching pending flag is set. At most one
// of the two is outstanding: each request clears both flags first.
//
// A reply that stops arriving is given up after Timings::dvrSilenceMs without
// a byte, its flag cleared so that the link's other replies and the
// keep-alive go their normal way again, and the failure is reported. A reply
// that keeps dribbling is given up too, at its whole deadline: the silence
// time plus its largest size at the slowest link's rate.

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include "dvr/DvrDatabase.h"

namespace quorva {

class DeviceLink;

namespace dvr {

class DvrClient : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        Silence,    // no byte for the silence time
        Abandoned,  // more than 200000 bytes without a whole picture
        Deadline,   // bytes still coming when the reply's whole time was up
    };
    Q_ENUM(Failure)

    // Registers the DVR stream handlers on `link`; one client per link.
    explicit DvrClient(DeviceLink& link, int silenceMs, QObject* parent = nullptr);
    ~DvrClient() override;

    // False (and nothing sent) without a connection.
    bool readDatabase();
    bool requestPicture(int pictureNumber);
    // Closing the viewer: both flags cleared, late bytes ignored.
    void cancel();

    bool databasePending() const;
    bool picturePending() const;
    int requestedPicture() const { return m_picture; }

    const DatabaseReceiver& databaseReceiver() const { return m_database; }
    DvrDatabase database() const { return DvrDatabase(m_database.bytes()); }
    const DvrIndex& index() const { return m_index; }

Q_SIGNALS:
    void databaseComplete();
    void databaseFailed(quorva::dvr::DvrClient::Failure why, int bytesReceived);
    // The view is valid only during the emission.
    void pictureComplete(int pictureNumber, QByteArrayView picture);
    void pictureFailed(int pictureNumber, quorva::dvr::DvrClient::Failure why);

private:
    void onDatabaseChunk(std::span<const std::uint8_t> chunk);
    void onPictureChunk(std::span<const std::uint8_t> chunk);
    void onSilence();
    // Starts the reply's whole deadline for a reply of at most `mostBytes`.
    void startDeadline(qint64 mostBytes);
    // The silence timer again, never running past the whole deadline.
    void restartSilence();
    void clearFlags();

    DeviceLink& m_link;
    DatabaseReceiver m_database;
    PictureReceiver m_receiver;
    DvrIndex m_index;
    int m_picture = -1;
    QTimer m_silence;
    int m_silenceMs;
    QDeadlineTimer m_deadline;
};

}  // namespace dvr
}  // namespace quorva
