// The host's window and the model's: a resize by the user reaches the model (landscape when
// wider than tall), a turn by the model or the keys resizes the window, and the screen's
// view lies where the model puts it.

#include <QBuffer>
#include <QImage>
#include <QKeySequence>

#include "platform/jpeg_decoder.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

class Orientation : public HostTest {
  protected:
    Orientation() {
        openWindow();
        top->setExtendsUnderTopBar(false);
        host.syncNow();
    }
    // Resizes the window as the user does, and lets the resize arrive.
    void resizeTo(QSize size) {
        host.resize(size);
        ASSERT_TRUE(qt_testing::runUntil([&] { return host.size() == size; }));
        host.syncNow();
    }
    QRect shownFrameOfScreen() {
        QWidget* widget = widgetOf(screen());
        return QRect(widget->mapTo(&host, QPoint(0, 0)), widget->size());
    }
};

TEST_F(Orientation, AWindowWiderThanTallTurnsTheModelLandscape) {
    EXPECT_EQ(shownFrameOfScreen(), QRect(0, 44, 320, 524));

    resizeTo(QSize(600, 400));
    EXPECT_EQ(window().bounds(), (Rect{0, 0, 600, 400}));
    EXPECT_TRUE(isLandscape(window().interfaceOrientation()));
    EXPECT_EQ(screen().frame(), (Rect{0, 44, 600, 356}));
    EXPECT_EQ(shownFrameOfScreen(), QRect(0, 44, 600, 356));

    resizeTo(QSize(400, 600));
    EXPECT_EQ(window().interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(shownFrameOfScreen(), QRect(0, 44, 400, 556));
}

// The forms are laid out across the phone's width: the window never gets narrower.
TEST_F(Orientation, TheWindowIsNeverNarrowerThanThePhone) {
    host.resize(QSize(200, 300));
    ASSERT_TRUE(qt_testing::runUntil([&] { return host.size() == QSize(320, 300); }));
    host.syncNow();
    EXPECT_EQ(window().bounds(), (Rect{0, 0, 320, 300}));
}

TEST_F(Orientation, TheKeysTurnTheWindowAndBack) {
    QTest::keyClick(&host, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(window().interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
    ASSERT_TRUE(qt_testing::runUntil([&] { return host.size() == QSize(568, 320); }));
    EXPECT_EQ(shownFrameOfScreen(), QRect(0, 44, 568, 276));

    QTest::keyClick(&host, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(window().interfaceOrientation(), InterfaceOrientation::Portrait);
    ASSERT_TRUE(qt_testing::runUntil([&] { return host.size() == QSize(320, 568); }));

    QTest::keyClick(&host, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(window().interfaceOrientation(), InterfaceOrientation::LandscapeRight);
}

TEST_F(Orientation, AWindowTurnedInTheModelResizesTheHost) {
    ASSERT_TRUE(window().rotate(InterfaceOrientation::LandscapeRight));
    host.syncNow();
    ASSERT_TRUE(qt_testing::runUntil([&] { return host.size() == QSize(568, 320); }));
    // The resize coming back leaves the model as it turned.
    host.syncNow();
    EXPECT_EQ(window().interfaceOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window().bounds(), (Rect{0, 0, 568, 320}));
}

TEST_F(Orientation, ALabelInsideAPictureIsDrawnOverIt) {
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    red.save(&buffer, "JPEG");
    const auto picture = platform::decodeJpeg(jpeg.toStdString());
    ASSERT_NE(picture, nullptr);
    auto pane = addTo<ImageView>(screen(), {0, 0, 200, 200});
    pane->setPicture(picture);
    auto mark = addTo<Label>(*pane, {100, 10, 90, 20});
    mark->setBackgroundColor(Color::rgb(0, 0, 255));
    mark->setText("1 min");
    const QImage shot = host.screenshot();
    const QPoint inMark = QPoint(105, 44 + 12);
    EXPECT_GT(shot.pixelColor(inMark).blue(), 200);
    EXPECT_LT(shot.pixelColor(inMark).red(), 60);
    EXPECT_GT(shot.pixelColor(QPoint(50, 44 + 100)).red(), 200);
}

}  // namespace
}  // namespace host_testing
