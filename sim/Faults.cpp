/*
 * Turns NAME[:ARG] texts into the switches a FaultSet reports and keeps each accepted text for
 * describe. add splits at the first colon and trims both parts; per-command faults collect command
 * numbers in sets, valued faults overwrite their single setting so the last one added wins, and
 * the rest are plain flags. clear returns every setting to its default.
 */
#include "sim/Faults.h"

using namespace Qt::StringLiterals;

namespace kvtsim {
namespace {

// Decimal only; the range is inclusive, and *out is written only on success.
bool parseInt(const QString& text, int min, int max, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < min || v > max) return false;
    *out = v;
    return true;
}

// Returns false so callers can return its result directly; error may be null.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

// " delay : 50 " gives name "delay" and arg "50". A trailing colon with nothing after it still
// counts as an argument, so "refuse:" fails the number check and "video-lost:" is refused as
// taking one.
bool FaultSet::add(const QString& text, QString* error) {
    const qsizetype colon = text.indexOf(u':');
    const QString name = (colon < 0 ? text : text.left(colon)).trimmed();
    const QString arg = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    const bool hasArg = colon >= 0;
    int n = 0;

    // A number already in the set changes nothing there, but the text is still recorded for
    // describe.
    auto needCmd = [&](QSet<int>& set) {
        if (!hasArg || !parseInt(arg, 0, 255, &n))
            return fail(error, u"fault %1 needs a command number 0-255, as %1:CMD"_s.arg(name));
        set.insert(n);
        return true;
    };
    auto noArg = [&](bool& flag) {
        if (hasArg) return fail(error, u"fault %1 takes no argument"_s.arg(name));
        flag = true;
        return true;
    };

    bool ok = false;
    if (name == u"no-reply") {
        ok = needCmd(m_noReply);
    } else if (name == u"refuse") {
        ok = needCmd(m_refuse);
    } else if (name == u"wrong-echo") {
        ok = needCmd(m_wrongEcho);
    } else if (name == u"garbage") {
        ok = needCmd(m_garbage);
    } else if (name == u"trickle") {
        ok = needCmd(m_trickle);
    } else if (name == u"result") {
        // Exactly one character from space (0x20) to tilde (0x7e) is accepted.
        if (!hasArg || arg.size() != 1 || arg.at(0).unicode() > 0x7e || arg.at(0).unicode() < 0x20)
            return fail(error, u"fault result needs one printable character, as result:C"_s);
        m_result = static_cast<char>(arg.at(0).unicode());
        ok = true;
    } else if (name == u"delay") {
        if (!hasArg || !parseInt(arg, 0, 600000, &n))
            return fail(error, u"fault delay needs milliseconds 0-600000, as delay:MS"_s);
        m_delayMs = n;
        ok = true;
    } else if (name == u"split") {
        if (!hasArg || !parseInt(arg, 1, 1 << 20, &n))
            return fail(error, u"fault split needs a piece size of at least 1 byte, as split:N"_s);
        m_split = n;
        ok = true;
    } else if (name == u"drop-after") {
        if (!hasArg || !parseInt(arg, 0, 1 << 24, &n))
            return fail(error, u"fault drop-after needs a block count, as drop-after:N"_s);
        m_dropAfter = n;
        ok = true;
    } else if (name == u"chaos") {
        // A new seed restarts the connection count, so the next connection is ordinal 0 under it.
        bool isNumber = false;
        const std::uint64_t seed = arg.toULongLong(&isNumber, 10);
        if (!hasArg || !isNumber)
            return fail(error, u"fault chaos needs a seed 0-18446744073709551615, as chaos:SEED"_s);
        m_chaosSeed = seed;
        m_connections = 0;
        ok = true;
    } else if (name == u"no-keepalive") {
        ok = noArg(m_noKeepAlive);
    } else if (name == u"bad-pic-length") {
        ok = noArg(m_badPicLength);
    } else if (name == u"short-log") {
        ok = noArg(m_shortLog);
    } else if (name == u"no-time-sync") {
        ok = noArg(m_noTimeSync);
    } else if (name == u"short-sd-table") {
        ok = noArg(m_shortSdTable);
    } else if (name == u"short-sd-picture") {
        ok = noArg(m_shortSdPicture);
    } else if (name == u"video-lost") {
        ok = noArg(m_videoLost);
    } else if (name == u"sd-failed") {
        ok = noArg(m_sdFailed);
    } else {
        // An unknown name records nothing.
        return fail(error, u"unknown fault \"%1\" (see --help)"_s.arg(name));
    }
    // The recorded text is rebuilt from the trimmed parts, so " delay : 50 " is listed as
    // "delay:50"; a fault added twice is listed twice.
    if (ok) m_specs.append(hasArg ? name + u':' + arg : name);
    return ok;
}

// Assigning a fresh object resets the sets, flags, result '0', drop-after -1, chaos seed,
// connection count and recorded texts.
void FaultSet::clear() {
    *this = FaultSet();
}

// Each successful add records a text, so no texts means no fault is set.
bool FaultSet::empty() const {
    return m_specs.isEmpty();
}

QStringList FaultSet::describe() const {
    return m_specs;
}

QString FaultSet::helpText() {
    return uR"(Failure modes (--fault NAME[:ARG], repeatable; CMD is a decimal command number;
each applies until the device stops):
  no-reply:CMD     no reply at all to framed command CMD (also no result reply)
  refuse:CMD       reply to CMD with acknowledgement byte 21 instead of 6; nothing changes
  wrong-echo:CMD   reply to CMD with byte 3 = CMD+1 instead of CMD
  result:C         programming/final result character C instead of "0" (uploads 83, 96
                   and writes 112, 114, 116, 120, 160); the change is not applied
  delay:MS         every reply (framed or not) is sent MS milliseconds late
  split:N          every reply is sent in pieces of N bytes, each written on its own
                   about 3 ms after the previous one
  drop-after:N     the connection is dropped when block N+1 of an upload (83, 96) or a
                   download (107, 171) is asked for, i.e. after N blocks were served
  garbage:CMD      random bytes of the reply's length instead of the reply to CMD
  trickle:CMD      every reply to CMD is sent one byte a second
  no-keepalive     keep-alive requests (command 128) are not answered
  bad-pic-length   live pictures carry a length field 16 bytes larger than the picture
  short-log        the event log stream stops after half of its announced length
  no-time-sync     the device time (command 118) reports year 99: no time from a
                   time server
  short-sd-table   the SD picture table ("SDDAT") stops after 100000 of its 240004 bytes
  short-sd-picture an SD picture ("GETSD") stops after half of its bytes
  video-lost       the login reply names no video stream (byte 5 = 0): the camera
                   input is lost
  sd-failed        the login reply reports no SD card functions (byte 4 = 0) although
                   the device has its card
  chaos:SEED       a hostile device: each reply is sent as it should be, or has one
                   field changed (length, block number, acknowledgement byte, result),
                   or is cut short, sent a byte at a time, held back 7 s (past every
                   reply time-out), sent twice, preceded by unasked bytes, replaced by
                   random bytes, or the connection is closed or reset instead. SEED
                   (0-18446744073709551615) and the connection's ordinal since the
                   device started (0 first) choose how often (never, or one reply in
                   32, 8 or 2) and which; the same seed and the same requests give
                   the same conversation. --verbose names each mischief.
Faults act on the TCP connections; UDP discovery always answers.
)"_s;
}

}  // namespace kvtsim
