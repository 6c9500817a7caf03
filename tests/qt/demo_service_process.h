#pragma once
// The demo service program on free loopback ports with a data directory of its own,
// for as long as this object lives.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace qt_testing {

// A test name for the service's fault mode `fault` ("clip-cut" → "clipcut").
inline std::string faultTestName(const char* fault) {
    std::string name;
    for (const char* c = fault; *c != '\0'; ++c)
        if (*c != '-')
            name += *c;
    return name;
}

class DemoServiceProcess {
  public:
    // Starts the service with `extraArguments` (a fault mode, say) and waits for its ready
    // line; throws std::runtime_error when it does not come.
    explicit DemoServiceProcess(const QStringList& extraArguments = {});
    ~DemoServiceProcess();

    // Stops the service, as an operator or a crash would, and starts it again with the
    // same data on the same ports.
    void restart();

    int httpPort() const { return httpPort_; }
    int streamPort() const { return streamPort_; }
    int snapshotPort() const { return snapshotPort_; }
    // "http://127.0.0.1:<port>/"
    std::string baseURL() const;
    // The service's data directory: its clip files lie under vid_ftp/.
    QString dataDirectory() const { return data_.path(); }
    // The timestamp in the name of the newest clip file placed there for camera `cam` of the
    // unit with serial `unit` ("<unit>_<cam>_<timestamp>.mp4"); 0 when there is none.
    qint64 newestClip(const std::string& unit, int cam) const;

  private:
    void start(const QStringList& ports);
    void stop();

    QStringList extraArguments_;
    QTemporaryDir data_;
    QProcess process_;
    int httpPort_ = 0;
    int streamPort_ = 0;
    int snapshotPort_ = 0;
};

}  // namespace qt_testing
