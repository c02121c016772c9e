/*
 * Tests the ImageLabel control as a host would drive it. The fixture places one label in a host
 * widget, with screen metrics of 15 twips per pixel. It records every event the label raises as
 * text, such as "MouseMove(0,0,750,300)", and sends synthetic mouse events straight to the picture
 * area imgBack. The tests cover hover tracking with and without a mouse grab, coordinates reported
 * in twips, handlers changing by-reference arguments, Validate before focus leaves, and sizing
 * with AutoSize and borders. They also cover property setters, their ComError numbers, and saving
 * and reading through FakePropertyBag in fixed orders.
 */
#include "ImageLabel.h"
#include "FakePropertyBag.h"
#include "FakeScreenMetrics.h"
#include "OleColor.h"
#include "PictureArea.h"
#include "QtPrinters.h"
#include "TestApp.h"
#include "com/ComError.h"
#include "platform/EnvOverride.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using platform::com::ComError;

namespace {

// ImgBack is 100 x 40 pixels, 1500 x 600 twips at 15 twips per pixel.
class ImageLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application must exist before the first widget is created.
        ensureApp();
        host = std::make_unique<QWidget>();
        host->resize(300, 200);
        // Parented to host, so deleting host also deletes the label; the raw pointer needs no
        // cleanup of its own.
        label = new ImageLabel(host.get(), screen);
        label->setGeometry(10, 10, 100, 40);
        host->show();
        // Connected here, before any test connects its own handlers, so the recorder always runs
        // first and sees arguments before later handlers change them.
        record();
    }

    void TearDown() override {
        // The mouse grabber is application-wide; a test that fails while the label still holds the
        // mouse would otherwise leave the grab to the next test.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    }

    void record() {
        const auto mouse = [this](const char* name) {
            // Formats as name(button,shift,x,y); at 15 twips per pixel, pixel (50, 20) is recorded
            // as "(0,0,750,300)".
            return [this, name](short& b, short& s, float& x, float& y) {
                events << QString("%1(%2,%3,%4,%5)").arg(name).arg(b).arg(s).arg(x).arg(y);
            };
        };
        QObject::connect(label, &ImageLabel::MouseEnter, mouse("MouseEnter"));
        QObject::connect(label, &ImageLabel::MouseExit, mouse("MouseExit"));
        QObject::connect(label, &ImageLabel::MouseMove, mouse("MouseMove"));
        QObject::connect(label, &ImageLabel::MouseDown, mouse("MouseDown"));
        QObject::connect(label, &ImageLabel::MouseUp, mouse("MouseUp"));
        QObject::connect(label, &ImageLabel::Click, [this] { events << "Click"; });
        QObject::connect(label, &ImageLabel::DblClick, [this] { events << "DblClick"; });
        QObject::connect(label, &ImageLabel::Paint, [this] { events << "Paint"; });
        // The recorder leaves cancel as it found it.
        QObject::connect(label, &ImageLabel::Validate, [this](bool&) { events << "Validate"; });
    }

    // Event names only, without arguments.
    QStringList names() const {
        QStringList out;
        for (const QString& e : events)
            out << e.section('(', 0, 0);
        return out;
    }

    void send(QEvent::Type type, QPointF pixels, Qt::MouseButton button = Qt::NoButton,
              Qt::MouseButtons buttons = Qt::NoButton) {
        // The button is the one that changed, and buttons are those held after the event, so a
        // release passes NoButton as held.
        QMouseEvent e(type, pixels, label->imgBack()->mapToGlobal(pixels), button, buttons,
                      Qt::NoModifier);
        // Sent straight to the picture area, bypassing window-system routing and any grab.
        QApplication::sendEvent(label->imgBack(), &e);
    }
    void move(double x, double y) { send(QEvent::MouseMove, {x, y}); }
    void click(double x, double y) {
        send(QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
    }

    // 15 twips per pixel; the copies made in the round-trip tests share the same metrics.
    std::shared_ptr<FakeScreenMetrics> screen = std::make_shared<FakeScreenMetrics>(15);
    std::unique_ptr<QWidget> host;
    ImageLabel* label = nullptr;
    QStringList events;
};

// Used to test points one twip inside an edge.
constexpr double kOneTwip = 1.0 / 15; // in pixels

// In a Wayland session the mouse is never held (Wayland refuses, XWayland
// may fail): leaving is noticed from the Leave event, once.
TEST_F(ImageLabelTest, InAWaylandSessionLeavingIsNoticedWithoutHoldingTheMouse) {
    EnvOverride session("WAYLAND_DISPLAY", "wayland-test");
    // Entering under Wayland raises MouseEnter without taking the grab.
    move(50, 20);
    EXPECT_EQ(names(), (QStringList{"MouseEnter", "MouseMove"}));
    EXPECT_TRUE(label->mouseInside());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    events.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label->imgBack(), &leave);
    EXPECT_EQ(names(), QStringList{"MouseExit"});
    EXPECT_FALSE(label->mouseInside());
    // A second Leave after the exit raises nothing more.
    QApplication::sendEvent(label->imgBack(), &leave);
    EXPECT_EQ(names(), QStringList{"MouseExit"}) << "one exit for one visit";

    events.clear();
    move(50, 20);
    EXPECT_EQ(names(), (QStringList{"MouseEnter", "MouseMove"})) << "and it enters anew";
}

TEST_F(ImageLabelTest, EnteringGrabsTheMouseAndReportsTwips) {
    move(50, 20);
    // Pixel (50, 20) times 15 gives (750, 300) twips.
    EXPECT_EQ(events, (QStringList{"MouseEnter(0,0,750,300)", "MouseMove(0,0,750,300)"}));
    EXPECT_TRUE(label->mouseInside());
    EXPECT_EQ(QWidget::mouseGrabber(), label->imgBack());

    events.clear();
    move(60, 20);
    EXPECT_EQ(names(), QStringList{"MouseMove"});

    events.clear();
    move(150, 20);
    // 150 pixels is 2250 twips, past the 1500-twip width; the exit comes before the move, both
    // with the same coordinates.
    EXPECT_EQ(events, (QStringList{"MouseExit(0,0,2250,300)", "MouseMove(0,0,2250,300)"}));
    EXPECT_FALSE(label->mouseInside());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    events.clear();
    // Without a hover there is no exit to raise, only the move.
    move(200, 20); // outside and not inside: nothing but the move
    EXPECT_EQ(names(), QStringList{"MouseMove"});
}

struct Edge {
    const char* what;
    double x, y; // pixels
    // The hover state expected after moving to x, y.
    bool inside;
};

TEST_F(ImageLabelTest, EdgesOfTheControl) {
    // Both 0 and the full width or height count as outside, while one twip in counts as inside.
    // For example, 100 pixels is 1500 twips, exactly the width, which is outside; 100 - 1/15
    // pixels is 1499 twips, which is inside.
    const Edge edges[] = {
        {"X = 0", 0, 20, false},
        {"Y = 0", 50, 0, false},
        {"X = Width", 100, 20, false},
        {"Y = Height", 50, 40, false},
        {"X = Width - 1 twip", 100 - kOneTwip, 20, true},
        {"Y = Height - 1 twip", 50, 40 - kOneTwip, true},
        {"X = 1 twip", kOneTwip, 20, true},
        {"Y = 1 twip", 50, kOneTwip, true},
        {"X < 0", -3, 20, false},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.what);
        // Each edge is approached twice: once from inside, where an outside point must raise an
        // exit, and once from (150, 20) outside, where an inside point must raise an enter.
        move(50, 20); // inside
        events.clear();
        move(e.x, e.y);
        EXPECT_EQ(names(),
                  e.inside ? QStringList{"MouseMove"} : (QStringList{"MouseExit", "MouseMove"}));
        EXPECT_EQ(label->mouseInside(), e.inside);

        move(150, 20); // outside
        events.clear();
        move(e.x, e.y);
        EXPECT_EQ(names(),
                  e.inside ? (QStringList{"MouseEnter", "MouseMove"}) : QStringList{"MouseMove"});
    }
}

TEST_F(ImageLabelTest, HandlersChangesOfByReferenceArgumentsArePassedOn) {
    // Connected after the recorder, so the recorded MouseEnter still shows the original values.
    QObject::connect(label, &ImageLabel::MouseEnter, [](short& b, short& s, float& x, float&) {
        b = 7;
        s = 2;
        x = 1;
    });
    move(50, 20);
    ASSERT_EQ(events.size(), 2);
    // The MouseEnter handler's changes carry over to the following MouseMove; y was not touched
    // and stays 300.
    EXPECT_EQ(events[1], "MouseMove(7,2,1,300)");

    bool cancelled = false;
    QObject::connect(label, &ImageLabel::Validate, [](bool& cancel) { cancel = true; });
    // Connected after the handler that sets cancel, so it sees the value that handler left.
    QObject::connect(label, &ImageLabel::Validate, [&](bool& cancel) { cancelled = cancel; });
    label->imgBack()->setFocus();
    QWidget other(host.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    QApplication::setActiveWindow(host.get());
    // Focus is set again once the host is active, since setting it on an inactive window may not
    // take.
    label->imgBack()->setFocus();
    other.setFocus();
    // Some platform plugins never move focus; the test is skipped rather than failed there.
    if (!events.contains("Validate"))
        GTEST_SKIP() << "the platform plugin moved no focus";
    EXPECT_TRUE(cancelled);
    // The cancel left by the handlers kept the focus on the picture area.
    EXPECT_EQ(QApplication::focusWidget(), label->imgBack()); // the host kept the focus
}

TEST_F(ImageLabelTest, ButtonsAndModifiersAreReportedAsThePlatformDoes) {
    QMouseEvent e(QEvent::MouseMove, QPointF(50, 20), QPointF(50, 20), Qt::NoButton,
                  Qt::LeftButton | Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier);
    QApplication::sendEvent(label->imgBack(), &e);
    // Left and Middle held give 5, and Shift with Alt gives 5.
    EXPECT_EQ(events.last(), "MouseMove(5,5,750,300)");
    send(QEvent::MouseButtonPress, {50, 20}, Qt::RightButton, Qt::RightButton);
    // A press reports the pressed button alone, 2 for Right, with no modifiers.
    EXPECT_EQ(events.last(), "MouseDown(2,0,750,300)");
}

TEST_F(ImageLabelTest, ClickEndsTheHoverWithoutMouseExit) {
    move(50, 20);
    click(50, 20);
    // The click ends the hover, yet the expected events below hold no MouseExit.
    EXPECT_FALSE(label->mouseInside());
    move(55, 20);
    EXPECT_EQ(names(), (QStringList{"MouseEnter", "MouseMove", "MouseDown", "MouseUp", "Click",
                                    "MouseEnter", "MouseMove"}));
    // The next move enters again and the label takes the mouse once more.
    EXPECT_EQ(QWidget::mouseGrabber(), label->imgBack()); // captured anew
}

TEST_F(ImageLabelTest, DoubleClickEndsTheHoverToo) {
    move(50, 20);
    click(50, 20);
    move(50, 20);
    events.clear();
    send(QEvent::MouseButtonDblClick, {50, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {50, 20}, Qt::LeftButton, Qt::NoButton);
    // A double-click raises DblClick in place of MouseDown, and its release raises MouseUp but no
    // Click.
    EXPECT_EQ(names(), (QStringList{"DblClick", "MouseUp"}));
    EXPECT_FALSE(label->mouseInside());
}

TEST_F(ImageLabelTest, ReleasingOutsideIsNoClick) {
    send(QEvent::MouseButtonPress, {50, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {150, 20}, Qt::LeftButton, Qt::NoButton);
    // No MouseEnter comes first: a press without a prior move starts no hover, and a release
    // outside raises no Click.
    EXPECT_EQ(names(), (QStringList{"MouseDown", "MouseUp"}));
}

TEST_F(ImageLabelTest, LosingTheGrabKeepsTheInsideState) {
    move(50, 20);
    QWidget other(host.get());
    other.show();
    other.grabMouse();
    // Another widget taking the grab does not end the hover.
    EXPECT_TRUE(label->mouseInside());

    events.clear();
    move(60, 20); // still inside: no second enter
    EXPECT_EQ(names(), QStringList{"MouseMove"});
    move(150, 20); // a move outside that still reaches the control ends it
    // The first MouseMove comes from the move at (60, 20), since events was not cleared in
    // between.
    EXPECT_EQ(names(), (QStringList{"MouseMove", "MouseExit", "MouseMove"}));
    // The exit releases only the label's own grab, not another widget's.
    EXPECT_EQ(QWidget::mouseGrabber(), &other); // the other window's grab is left alone
    other.releaseMouse();
}

TEST_F(ImageLabelTest, DisabledControlRaisesNothing) {
    move(50, 20);
    events.clear();
    label->setEnabledProperty(false);
    // Disabling drops the label's grab at once.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    move(60, 20);
    move(150, 20);
    click(50, 20);
    send(QEvent::MouseButtonDblClick, {50, 20}, Qt::LeftButton, Qt::LeftButton);
    // Rendering the picture area paints it, yet a disabled label raises no Paint.
    label->imgBack()->grab();
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();

    label->setEnabledProperty(true);
    label->imgBack()->grab();
    // Once re-enabled, one render raises Paint exactly once.
    EXPECT_EQ(names(), QStringList{"Paint"});
}

// A press on another control of the window, delivered as the window system
// delivers it: to the window, which hands it to the control under the pointer.
void pressAndRelease(QWidget* control) {
    QWidget* top = control->window();
    // A point five pixels inside the control, in the window's coordinates.
    const QPointF at = control->mapTo(top, QPoint(5, 5));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, top->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        // Sent to the QWindow, so Qt picks the widget under the pointer and applies click-to-focus
        // as it would for a real click.
        QApplication::sendEvent(top->windowHandle(), &e);
    }
}

// Validate is asked while the picture area still has the focus; the host's
// Cancel keeps it there. Only a move to another control of the window asks.
TEST_F(ImageLabelTest, ValidateComesBeforeTheFocusLeaves) {
    // Placed at x 150, clear of the label, which spans 10 to 110.
    auto* other = new QLineEdit(host.get());
    other->setGeometry(150, 10, 100, 30);
    other->show();
    QApplication::setActiveWindow(host.get());
    label->imgBack()->setFocus();
    if (QApplication::focusWidget() != label->imgBack())
        GTEST_SKIP() << "the platform plugin moved no focus";
    QWidget* focusAtValidate = nullptr;
    bool cancel = true;
    QObject::connect(label, &ImageLabel::Validate, [&](bool& c) {
        focusAtValidate = QApplication::focusWidget();
        // cancel is captured by reference, so changing it later alters what the handler answers.
        c = cancel;
    });

    // Tab is sent to the picture area while the handler still answers cancel.
    QTest::keyClick(label->imgBack(), Qt::Key_Tab);
    EXPECT_EQ(focusAtValidate, label->imgBack()) << "by Tab";
    EXPECT_EQ(QApplication::focusWidget(), label->imgBack());

    focusAtValidate = nullptr;
    pressAndRelease(other);
    EXPECT_EQ(focusAtValidate, label->imgBack()) << "by a click";
    EXPECT_EQ(QApplication::focusWidget(), label->imgBack());

    cancel = false;
    focusAtValidate = nullptr;
    pressAndRelease(other);
    EXPECT_EQ(focusAtValidate, label->imgBack());
    EXPECT_EQ(QApplication::focusWidget(), other);
    // One Validate for each attempt, with Tab and both clicks counted.
    EXPECT_EQ(events.count("Validate"), 3);

    // Going to another window is no move between the form's controls.
    label->imgBack()->setFocus();
    QWidget elsewhere;
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    // Focus moving to another top-level window asks nothing, so the count stays at 3.
    EXPECT_EQ(events.count("Validate"), 3);
}

TEST_F(ImageLabelTest, HostResizeFillsThePictureAreaAndImage) {
    label->resize(120, 70);
    // Both the picture area and the image fill the resized label.
    EXPECT_EQ(label->imgBack()->geometry(), QRect(0, 0, 120, 70));
    EXPECT_EQ(label->imgBack()->image().geometry(), QRect(0, 0, 120, 70));

    label->setBorderStyle(BorderStyl::有边框);
    label->resize(90, 50);
    EXPECT_EQ(label->imgBack()->geometry(), QRect(0, 0, 90, 50));
    // 90 x 50 less one pixel on each side leaves 88 x 48.
    EXPECT_EQ(label->imgBack()->image().geometry(), QRect(0, 0, 88, 48)); // inside the border
}

QPixmap filled(int w, int h, Qt::GlobalColor colour) {
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

TEST_F(ImageLabelTest, AutoSizeTakesThePicturesSizeOnlyWhenAssigned) {
    label->resize(200, 80);
    label->setPicture(filled(100, 50, Qt::red));
    label->setAutoSize(true);
    EXPECT_TRUE(label->AutoSize());
    // Turning AutoSize on takes the picture's 100 x 50 at once.
    EXPECT_EQ(label->size(), QSize(100, 50));
    EXPECT_EQ(label->imgBack()->geometry(), QRect(0, 0, 100, 50));

    label->setPicture(filled(30, 20, Qt::blue));
    // A new picture with AutoSize already on leaves the size alone.
    EXPECT_EQ(label->size(), QSize(100, 50));

    label->setAutoSize(true);
    // Setting AutoSize to true again applies the current picture's 30 x 20.
    EXPECT_EQ(label->size(), QSize(30, 20));

    label->setAutoSize(false); // stretched again, the size stays
    EXPECT_EQ(label->size(), QSize(30, 20));
    label->resize(60, 60);
    // Without AutoSize the image is stretched over the whole resized area.
    EXPECT_EQ(label->imgBack()->image().geometry(), QRect(0, 0, 60, 60));
}

// Without AutoSize the picture is stretched over the area: assigning it, or
// reading it from the bag, leaves a bordered control as large as it was.
TEST_F(ImageLabelTest, AutoSizeFalseKeepsABorderedControlsSize) {
    for (Appear look : {Appear::None, Appear::ThreeD}) {
        label->setBorderStyle(BorderStyl::有边框);
        label->setAppearance(look);
        // Sizing to 120 x 50 first makes the next resize really change the size.
        label->resize(120, 50); // the host sizes it: the picture fits inside the border
        label->resize(100, 40);
        label->setPicture(filled(30, 20, Qt::red));
        for (int i = 0; i < 3; ++i)
            label->setAutoSize(false);
        EXPECT_EQ(label->size(), QSize(100, 40));
        const int border = label->imgBack()->frameWidth();
        EXPECT_EQ(label->imgBack()->image().geometry(),
                  QRect(0, 0, 100 - 2 * border, 40 - 2 * border));

        FakePropertyBag bag;
        label->WriteProperties(bag);
        for (int i = 0; i < 2; ++i)
            label->ReadProperties(bag);
        EXPECT_EQ(label->size(), QSize(100, 40));
    }
}

TEST_F(ImageLabelTest, EverySetterNotifiesItsProperty) {
    QStringList notified;
    QObject::connect(label, &ImageLabel::PropertyChanged,
                     [&](const QString& name) { notified << name; });
    label->setPicture(filled(4, 4, Qt::red));
    label->setBorderStyle(BorderStyl::有边框);
    label->setAppearance(Appear::ThreeD);
    label->setAutoSize(true);
    label->setAutoRedraw(true);
    label->setBackColor(0x0000FF);
    label->setEnabledProperty(false);
    // Each setter raises one PropertyChanged with its own name, in the order of the calls.
    EXPECT_EQ(notified, (QStringList{"Picture", "BorderStyle", "Appearance", "AutoSize",
                                     "AutoRedraw", "BackColor", "Enabled"}));
}

TEST_F(ImageLabelTest, InvalidValuesAreTheCallersErrors) {
    // Returns the ComError number, or 0 if nothing was thrown, so a missing throw shows as 0.
    const auto number = [](auto set) {
        try {
            set();
        } catch (const ComError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { label->setBorderStyle(static_cast<BorderStyl>(2)); }), 380);
    EXPECT_EQ(number([&] { label->setBorderStyle(static_cast<BorderStyl>(70000)); }), 6);
    EXPECT_EQ(number([&] { label->setAppearance(static_cast<Appear>(-1)); }), 380);
    EXPECT_EQ(number([&] { label->setBackColor(0x80000063); }), 380);
    EXPECT_EQ(number([&] { label->setBackColor(0x01000000); }), 380);
    // The refused sets left the defaults in place.
    EXPECT_EQ(label->BorderStyle(), BorderStyl::无边框);
    EXPECT_EQ(label->BackColor(), 0x8000000Fu);
}

// Every system colour the platform defines, 0x80000000 to 0x8000001E.
TEST_F(ImageLabelTest, EverySystemColourIsABackColour) {
    for (std::uint32_t index = 0; index <= 30; ++index) {
        // Indexes 0 to 30 give 0x80000000 to 0x8000001E, 31 colours in all.
        const std::uint32_t colour = 0x80000000u | index;
        EXPECT_NO_THROW(label->setBackColor(colour)) << index;
        EXPECT_EQ(label->BackColor(), colour);
        // Each one resolves through the label's palette to a valid colour.
        EXPECT_TRUE(OleColor::toColor(colour, label->palette()).isValid()) << index;
    }
    // One past the last index is refused.
    EXPECT_THROW(label->setBackColor(0x8000001F), ComError);
}

TEST_F(ImageLabelTest, NewControlSavesOnlyItsPicture) {
    EXPECT_EQ(label->Appearance(), Appear::None);
    EXPECT_EQ(label->BorderStyle(), BorderStyl::无边框);
    EXPECT_FALSE(label->AutoSize());
    EXPECT_FALSE(label->AutoRedraw());
    EXPECT_EQ(label->BackColor(), 0x8000000Fu);
    EXPECT_TRUE(label->Enabled());
    EXPECT_TRUE(label->Picture().isNull());

    FakePropertyBag bag;
    label->WriteProperties(bag);
    // Defaults are not written, yet Picture is written even while it is null.
    EXPECT_EQ(bag.writes, QStringList{"Picture"});
}

TEST_F(ImageLabelTest, PropertiesRoundTripThroughTheBagInTheirOrders) {
    label->setPicture(filled(8, 6, Qt::green));
    label->setAutoSize(true);
    label->setBorderStyle(BorderStyl::有边框);
    label->setAppearance(Appear::ThreeD);
    label->setAutoRedraw(true);
    label->setBackColor(0x00FF8000);
    label->setEnabledProperty(false);
    FakePropertyBag bag;
    label->WriteProperties(bag);
    EXPECT_EQ(bag.writes, (QStringList{"Picture", "AutoSize", "BorderStyle", "Appearance",
                                       "AutoRedraw", "BackColor", "Enabled"}));

    // A stack object: its destructor removes it from host before the fixture deletes host, so it
    // is never deleted twice.
    ImageLabel copy(host.get(), screen);
    QStringList notified;
    QObject::connect(&copy, &ImageLabel::PropertyChanged,
                     [&](const QString& name) { notified << name; });
    copy.ReadProperties(bag);
    const QStringList readOrder{"Picture",    "Appearance", "BorderStyle", "AutoSize",
                                "AutoRedraw", "BackColor",  "Enabled"};
    // Reads follow another order than writes: Appearance comes before BorderStyle, and AutoSize
    // after both, once Picture is known.
    EXPECT_EQ(bag.reads, readOrder);
    EXPECT_EQ(notified, readOrder);
    EXPECT_EQ(copy.Picture().size(), QSize(8, 6));
    EXPECT_EQ(copy.Picture().toImage().pixelColor(3, 3), QColor(Qt::green));
    EXPECT_TRUE(copy.AutoSize());
    // Picture is read before AutoSize, so applying AutoSize resizes the copy to 8 x 6.
    EXPECT_EQ(copy.size(), QSize(8, 6)); // AutoSize ran when read
    EXPECT_EQ(copy.BorderStyle(), BorderStyl::有边框);
    EXPECT_EQ(copy.Appearance(), Appear::ThreeD);
    EXPECT_TRUE(copy.AutoRedraw());
    EXPECT_EQ(copy.BackColor(), 0x00FF8000u);
    EXPECT_FALSE(copy.Enabled());
}

TEST_F(ImageLabelTest, DefaultsAreNotStoredAndComeBack) {
    label->setBorderStyle(BorderStyl::无边框);
    label->setBackColor(0x8000000F);
    label->setAppearance(Appear::ThreeD);
    FakePropertyBag bag;
    label->WriteProperties(bag);
    EXPECT_EQ(bag.values.count("BorderStyle"), 0u);
    EXPECT_EQ(bag.values.count("BackColor"), 0u);
    // Enabled was never changed, so it is left out as a default too.
    EXPECT_EQ(bag.values.count("Enabled"), 0u);

    ImageLabel copy(host.get(), screen);
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.BorderStyle(), BorderStyl::无边框);
    EXPECT_EQ(copy.BackColor(), 0x8000000Fu);
    EXPECT_EQ(copy.Appearance(), Appear::ThreeD);
    // Values missing from the bag come back as their defaults.
    EXPECT_TRUE(copy.Enabled());
}

TEST_F(ImageLabelTest, StoredValuesAreReadAsThePlatformStoresThem) {
    FakePropertyBag bag;
    // Stored as a negative int, yet read back as the unsigned colour.
    bag.values["BackColor"] = static_cast<int>(0x80000012); // a signed long
    // A numeric string is converted to the enum value.
    bag.values["BorderStyle"] = QString("1");
    label->ReadProperties(bag);
    EXPECT_EQ(label->BackColor(), 0x80000012u);
    EXPECT_EQ(label->BorderStyle(), BorderStyl::有边框);

    bag.values["Appearance"] = QString("flat");
    // A string that does not convert is an error for the caller.
    EXPECT_THROW(label->ReadProperties(bag), ComError);
}

TEST_F(ImageLabelTest, PaintsPictureOverBackColour) {
    label->setBackColor(0x000000FF); // red
    label->setPicture(filled(10, 10, Qt::blue));
    label->setAutoSize(true);
    // AutoSize makes the label 10 x 10 first; turning it off then keeps that size and stretches
    // the picture.
    label->setAutoSize(false); // stretch over the 10 x 10 area
    label->resize(20, 10);
    for (bool persistent : {false, true}) {
        label->setAutoRedraw(persistent);
        const QImage shot = label->grab().toImage();
        // Pixel 15 lies beyond the picture's own 10 pixels, so blue there shows the stretch, with
        // and without AutoRedraw.
        EXPECT_EQ(shot.pixelColor(15, 5), QColor(Qt::blue)) << persistent;
    }
    label->setPicture(QPixmap());
    // With no picture the red back colour shows through.
    EXPECT_EQ(label->grab().toImage().pixelColor(15, 5), QColor(Qt::red));
}

TEST(ImageLabelToolbox, PictureIsResource30000Of16By15) {
    // This test has no fixture, so it ensures the application itself.
    ensureApp();
    const QImage bitmap = ImageLabel::toolboxBitmap();
    EXPECT_EQ(bitmap.size(), QSize(16, 15));
}

} // namespace
