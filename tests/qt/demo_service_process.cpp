/*
 * Launches the demo service as a child process, reads its standard output line by line until a
 * ready line reports the three ports it bound, and keeps those ports. The first start asks for
 * port 0 on each, so the service picks free ones. A restart passes the remembered numbers back, so
 * clients keep their addresses. The temporary data directory and the extra arguments stay the same
 * across restarts, and newestClip scans that directory's vid_ftp folder by file name.
 */
#include "tests/qt/demo_service_process.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace qt_testing {
namespace {

// The first start on a machine makes the clips with ffmpeg and takes a while.
constexpr int kStartLimitMs = 120'000;

}  // namespace

DemoServiceProcess::DemoServiceProcess(const QStringList& extraArguments)
    : extraArguments_(extraArguments) {
    // Only the child's stderr is forwarded to the test's stderr; stdout stays on the pipe so start
    // can read the ready line from it.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start({"--http-port", "0", "--stream-port", "0", "--snapshot-port", "0"});
}

DemoServiceProcess::~DemoServiceProcess() {
    stop();
}

void DemoServiceProcess::restart() {
    stop();
    start({"--http-port", QString::number(httpPort_), "--stream-port", QString::number(streamPort_),
           "--snapshot-port", QString::number(snapshotPort_)});
}

void DemoServiceProcess::start(const QStringList& ports) {
    process_.start(DEMO_SERVICE_PATH,
                   ports + QStringList{"--data", data_.path()} + extraArguments_);
    // For example, the line "ready http=41234 stream=41235 snapshot=41236" sets httpPort_ to
    // 41234, streamPort_ to 41235 and snapshotPort_ to 41236.
    static const QRegularExpression ready(R"(ready http=(\d+) stream=(\d+) snapshot=(\d+))");
    // waitForReadyRead returns false when no output comes within the limit or the process ends,
    // and either case falls through to the throw.
    while (process_.waitForReadyRead(kStartLimitMs)) {
        while (process_.canReadLine()) {
            const auto match = ready.match(QString::fromUtf8(process_.readLine()));
            if (match.hasMatch()) {
                httpPort_ = match.captured(1).toInt();
                streamPort_ = match.captured(2).toInt();
                snapshotPort_ = match.captured(3).toInt();
                return;
            }
        }
    }
    throw std::runtime_error("the demo service did not get ready: " +
                             process_.errorString().toStdString());
}

void DemoServiceProcess::stop() {
    // terminate lets the service shut down on its own; kill follows only after 10 s. The last wait
    // reaps the process either way.
    process_.terminate();
    if (!process_.waitForFinished(10'000))
        process_.kill();
    process_.waitForFinished();
}

qint64 DemoServiceProcess::newestClip(const std::string& unit, int cam) const {
    // The serial is escaped and the pattern anchored. With unit "AB1" and cam 2, "AB1_2_1700.mp4"
    // yields 1700, but "AB1_20_5.mp4" does not match, because "_" must follow the camera number.
    const QRegularExpression name("^" + QRegularExpression::escape(QString::fromStdString(unit)) +
                                  "_" + QString::number(cam) + R"(_(\d+)\.mp4$)");
    // Starting at 0 gives the "none" answer when no file matches or vid_ftp does not exist yet,
    // since entryList is then empty.
    qint64 newest = 0;
    for (const QString& file : QDir(data_.filePath("vid_ftp")).entryList(QDir::Files))
        if (const auto match = name.match(file); match.hasMatch())
            newest = std::max(newest, match.captured(1).toLongLong());
    return newest;
}

std::string DemoServiceProcess::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + "/";
}

}  // namespace qt_testing
