// The main window as a user sees it: its layout, its buttons, its errors, and closing it.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <string>
#include <vector>

#include "app/u_ninesum.h"
#include "contrast.h"
#include "rtl/fpu.h"

using ninesum::ContrastRatio;
using ninesum::TForm1;

namespace {

// Drives a real TForm1 with clicks, keys, palettes and new sizes, and checks what its controls
// then show. Before each test init builds and shows a fresh window, and cleanup destroys it and
// restores the palette, so tests do not share a list, focus or colours. ListLines reads the list
// back as strings, to be compared with the expected lines of the four buttons. TRefusingLines
// takes the place of the window's own list to make an insertion fail. main sets the floating-point
// mode before the application and the tests, so the searches started by clicks run under it.
QStringList ListLines(const QListWidget& list) {
  QStringList lines;
  for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
  return lines;
}

const QStringList Button1Lines = {"f(5,3,4,7,6,8,9,1,2)=1"};
// 1/(3*6) + 5/(8*9) + 7/(2*4) is 4/72 + 5/72 + 63/72 = 1.
const QStringList Button2Lines = {"f(1,3,6,5,8,9,7,2,4)=1"};
// Each line has a smaller value than the one before, and the last holds the minimum: (1/4)*5 +
// (2/8)*7 + (3/9)*6 is 1.25 + 1.75 + 2 = 5.
const QStringList Button3Lines = {"f(1,2,3,5,4,7,6,8,9)=17", "f(1,2,4,3,9,5,7,6,8)=13",
                                  "f(1,2,4,3,9,7,5,6,8)=11", "f(1,2,5,3,9,6,4,8,7)=8",
                                  "f(1,4,5,2,8,7,3,9,6)=5"};
// The last line is again the smallest: (5/9)^1 + (7/3)^2 + (8/4)^6 is 5/9 + 49/9 + 64 = 70.
const QStringList Button4Lines = {"f(2,1,5,6,3,7,8,4,9)=672", "f(2,1,6,8,4,7,9,3,5)=435",
                                  "f(4,2,7,5,8,1,9,6,3)=132", "f(5,9,1,7,3,2,8,4,6)=70"};

// Forwards to the window's own list and refuses every line after the first `capacity`.
class TRefusingLines : public ninesum::TResultList {
 public:
  // Keeps a reference to the target, which has to outlive this object.
  TRefusingLines(ninesum::TResultList& target, int capacity) : Target(target), Capacity(capacity) {}
  // The count starts again with each clearing, so the capacity applies to one filling of the list
  // and not to the object's whole life.
  void Clear() override {
    Added = 0;
    Target.Clear();
  }
  // With a capacity of 2 the first two calls see 0 and 1 and are forwarded; the third sees 2 and
  // returns false without reaching the target.
  bool Add(const std::string& line) override { return Added++ < Capacity && Target.Add(line); }

 private:
  ninesum::TResultList& Target;
  int Capacity;
  int Added = 0;
};

// A dark theme as desktop users set it for Fusion: light text on dark grey, the buttons a
// little lighter than the window.
QPalette DarkPalette() {
  QPalette dark;
  const QColor window(53, 53, 53), button(66, 66, 66), base(35, 35, 35), disabled(127, 127, 127);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::ToolTipBase, base);
  dark.setColor(QPalette::ToolTipText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, button);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::BrightText, Qt::red);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  // The calls above set a colour for all three groups, disabled included, so these have to come
  // after them or they would be overwritten.
  dark.setColor(QPalette::Disabled, QPalette::Text, disabled);
  dark.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
  return dark;
}

// A light theme whose windows are white and whose buttons are grey, as on Windows.
QPalette LightPalette() {
  // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
  // and window. Button and window differ here, which lets a test see whether the form makes them
  // equal.
  QPalette light(Qt::black, QColor(240, 240, 240), Qt::white, QColor(160, 160, 160),
                 QColor(200, 200, 200), Qt::black, Qt::white, Qt::white, Qt::white);
  return light;
}

// The colour a widget draws its text in, against the colour behind it.
double TextContrast(const QWidget& widget, QPalette::ColorRole text, const QWidget& behind,
                    QPalette::ColorRole background) {
  // Two widgets are needed because a label paints no background of its own: its text lies on the
  // colour of the window behind it. For a control that fills its own background, the same widget
  // is passed twice.
  return ContrastRatio(widget.palette().color(text), behind.palette().color(background));
}

}  // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test function and again for
// each row of its data.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Taken before a test can change the application's palette, so cleanup has the original to go
  // back to.
  void initTestCase() { StartPalette = QApplication::palette(); }
  void init() {
    // A handler bound to a misspelled slot only logs this at run time.
    QTest::failOnWarning(QRegularExpression("No such slot"));
    // Built after the call above, so a warning logged while the form is being set up already
    // counts as a failure.
    Form = std::make_unique<TForm1>();
    Form->show();
    // Clicks and geometry are dependable only once the window system has really shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }
  // Runs after a failed test too. The window goes first, so it does not have to react to the
  // palette being put back.
  void cleanup() {
    Form.reset();
    QApplication::setPalette(StartPalette);
  }

  void Window() {
    QCOMPARE(Form->windowTitle(), QString("Ninesum"));
    // The outer frame's corner, and the client area inside the frame, which the window system adds.
    QCOMPARE(Form->frameGeometry().topLeft(), QPoint(192, 107));
    // size leaves out the frame, while frameGeometry above includes it, so the two checks hold
    // whatever the thickness of the frame.
    QCOMPARE(Form->size(), QSize(632, 453));
    // This is the family asked for, not the one found: it compares equal even where the font is
    // not installed.
    QCOMPARE(Form->font().family(), QString("MS Sans Serif"));
    // A size in pixels does not grow with the screen's resolution, as one in points would, and the
    // controls have fixed pixel positions.
    QCOMPARE(Form->font().pixelSize(), 11);
    QCOMPARE(Form->palette().color(QPalette::Window), Form->palette().color(QPalette::Button));
  }

  // Positions are relative to the client area: the status bar starts at 434 and is 19 high, which
  // ends at the window's height of 453. The caption is compared for buttons and labels only.
  void Control_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Label1") << "Label1"
                            << "QLabel" << QRect(488, 16, 119, 25)
                            << "Minimum integer values as found";
    QTest::newRow("Button1") << "Button1"
                             << "QPushButton" << QRect(16, 272, 241, 25) << "A/BC+D/EF+G/HI=?";
    QTest::newRow("Button2") << "Button2"
                             << "QPushButton" << QRect(16, 312, 241, 25)
                             << "A/(B*C)+D/(E*F)+G/(H*I)=?";
    QTest::newRow("ListBox1") << "ListBox1"
                              << "QListWidget" << QRect(488, 72, 129, 345) << "";
    QTest::newRow("Button3") << "Button3"
                             << "QPushButton" << QRect(16, 352, 241, 25)
                             << "(A/B)*C+(D/E)*F+(G/H)*I=?";
    QTest::newRow("Button4") << "Button4"
                             << "QPushButton" << QRect(16, 392, 241, 25)
                             << "(A/B)^C+(D/E)^F+(G/H)^I=?";
    QTest::newRow("StatusBar1") << "StatusBar1"
                                << "QStatusBar" << QRect(0, 434, 632, 19) << "";
    QTest::newRow("Memo1") << "Memo1"
                           << "QPlainTextEdit" << QRect(16, 16, 441, 241) << "";
  }
  void Control() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    // Searching direct children only makes sure that a control sits on the form itself, so its
    // geometry is in the form's coordinates.
    auto* control = Form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control != nullptr);
    // Compares the exact class name, so a subclass with a meta-object of its own would not match.
    QCOMPARE(QString(control->metaObject()->className()), className);
    QCOMPARE(control->geometry(), geometry);
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), caption);
  }

  // Label2 sizes itself to its text, as the stored layout's font would make it 107 x 13.
  void Label2FitsItsText() {
    QCOMPARE(Form->Label2->text(), QString("f(A,B,C,D,E,F,G,H,I)=X"));
    QCOMPARE(Form->Label2->pos(), QPoint(488, 48));
    // The width is only bounded from below, because it depends on the font that is found.
    QVERIFY(Form->Label2->width() >=
            Form->Label2->fontMetrics().horizontalAdvance(Form->Label2->text()));
  }

  void ListLinesAreThirteenPixelsHigh() {
    // Button3 gives several lines, and the second one is needed to show that no gap lies between
    // rows.
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QCOMPARE(Form->ListBox1->visualItemRect(Form->ListBox1->item(0)).height(), 13);
    QCOMPARE(Form->ListBox1->visualItemRect(Form->ListBox1->item(1)).top(), 13);
  }

  void ControlsAreCreatedInOrder() {
    QStringList names;
    // children() lists the children in the order they were added and also holds objects that are
    // not widgets, which are skipped.
    for (QObject* child : Form->children())
      if (child->isWidgetType()) names << child->objectName();
    QCOMPARE(names, QStringList({"Label1", "Label2", "Button1", "Button2", "ListBox1", "Button3",
                                 "Button4", "StatusBar1", "Memo1"}));
  }

  void FieldsPointAtTheirControls() {
    QCOMPARE(Form->Button1->objectName(), QString("Button1"));
    QCOMPARE(Form->ListBox1->objectName(), QString("ListBox1"));
    QCOMPARE(Form->StatusBar1->objectName(), QString("StatusBar1"));
    QCOMPARE(Form->Memo1->objectName(), QString("Memo1"));
    QCOMPARE(Form->Label2->objectName(), QString("Label2"));
  }

  void TabOrder() {
    QList<QWidget*> order;
    // The focus chain is a ring, so the walk ends when it is back at Button1. It also passes
    // through widgets inside the controls and those that Tab skips, hence the test of parent and
    // focus policy.
    QWidget* widget = Form->Button1;
    do {
      if (widget->parentWidget() == Form.get() && (widget->focusPolicy() & Qt::TabFocus) != 0)
        order << widget;
      widget = widget->nextInFocusChain();
    } while (widget != Form->Button1);
    QCOMPARE(order, QList<QWidget*>({Form->Button1, Form->Button2, Form->ListBox1, Form->Button3,
                                     Form->Button4, Form->Memo1}));
  }

  void LabelsAndList() {
    QVERIFY(Form->Label1->wordWrap());
    QVERIFY(!Form->Label2->wordWrap());
    // Sorting would order the lines by their text and lose the order in which they were found.
    QVERIFY(!Form->ListBox1->isSortingEnabled());
    QCOMPARE(Form->ListBox1->count(), 0);
  }

  void Memo() {
    QPlainTextEdit* memo = Form->Memo1;
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!memo->isReadOnly());
    // Blocks are paragraphs, so the count does not change with where the lines wrap.
    QCOMPARE(memo->document()->blockCount(), 29);
    // The long text must open at its beginning; the next check confirms that the first paragraph
    // is what shows in the top left corner.
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    QCOMPARE(memo->cursorForPosition(QPoint(4, 4)).blockNumber(), 0);
    const QString text = memo->toPlainText();
    for (const char* point : {"A to I", "1 to 9", "A/BC + D/EF + G/HI", "1,100", "A/(B*C)",
                              "(A/B)*C", "(A/B)^C", "\"^\"", "one of your"})
      QVERIFY2(text.contains(point), point);
  }

  void StatusBarHasOneCentredPanel() {
    const QList<QLabel*> panels = Form->StatusBar1->findChildren<QLabel*>();
    QCOMPARE(panels.size(), 1);
    QCOMPARE(panels[0]->width(), 50);
    QCOMPARE(panels[0]->alignment(), Qt::AlignCenter);
    QVERIFY(!panels[0]->text().isEmpty());
    // A temporary message would hide the panel, so the text has to be in the panel's label and not
    // set with showMessage.
    QVERIFY(Form->StatusBar1->currentMessage().isEmpty());
  }

  void ButtonFillsTheList_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Button1") << 1 << Button1Lines;
    QTest::newRow("Button2") << 2 << Button2Lines;
    QTest::newRow("Button3") << 3 << Button3Lines;
    QTest::newRow("Button4") << 4 << Button4Lines;
  }
  void ButtonFillsTheList() {
    QFETCH(int, button);
    QFETCH(QStringList, lines);
    QPushButton* buttons[] = {Form->Button1, Form->Button2, Form->Button3, Form->Button4};
    QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), lines);
    // The second click repeats the search; without clearing, the list would hold each line twice.
    QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), lines);
  }

  void SwitchingButtonsReplacesTheList() {
    // Going from four lines to five, any line left over from the first search would make the list
    // differ.
    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), Button3Lines);
  }

  void ErrorInAClickIsShownAndTheWindowGoesOn() {
    // The window's own list is kept so that it can be put back after the forced failure.
    ninesum::TResultList& listBox = Form->ResultList();
    TRefusingLines refusing(listBox, 2);
    Form->SetResultList(refusing);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    // Reached while the message box is still open, so the click handler must not wait for the box:
    // a box with an event loop of its own would hold up the test on the line before.
    auto* box = Form->findChild<QMessageBox*>();
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(), QString("Unable to insert a line"));
    // The two lines added before the failure stay in the list.
    QCOMPARE(ListLines(*Form->ListBox1), Button3Lines.mid(0, 2));
    box->accept();

    // With the real list back in place, a full search shows that the failed one left nothing
    // blocked.
    Form->SetResultList(listBox);
    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), Button4Lines);
  }

  // Every line of every list is drawn whole: its item leaves the text's exact width between the
  // margins that item views keep on each side, and the list scrolls far enough to show all of it.
  // The larger font stands for a user's bigger text, where the lines no longer fit the list.
  void EveryLineIsShownWhole_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("pixelSize");
    // Gives eight rows, each button with both sizes; a pixelSize of 0 keeps the window's own font.
    for (int button = 1; button <= 4; ++button) {
      QTest::addRow("Button%d", button) << button << 0;
      QTest::addRow("Button%d in a 20-pixel font", button) << button << 20;
    }
  }
  void EveryLineIsShownWhole() {
    QFETCH(int, button);
    QFETCH(int, pixelSize);
    QListWidget* list = Form->ListBox1;
    if (pixelSize != 0) {
      QFont font = list->font();
      font.setPixelSize(pixelSize);
      // Set before the click, so the search fills a list that already has the larger font.
      list->setFont(font);
    }
    QPushButton* buttons[] = {Form->Button1, Form->Button2, Form->Button3, Form->Button4};
    QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
    QVERIFY(list->count() > 0);
    // The same margin that Qt's common style puts on each side of an item's text. With a metric of
    // 2 it is 3, so the item has to be at least 6 pixels wider than the text.
    const int textMargin =
        list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // Fractional metrics, because rounded ones could hide a small cut: a text 128.4 pixels wide
    // does not fit into 128.
    const QFontMetricsF metrics(list->font());
    const QScrollBar* scroll = list->horizontalScrollBar();
    for (int row = 0; row < list->count(); ++row) {
      const QString text = list->item(row)->text();
      const QRect item = list->visualItemRect(list->item(row));
      QVERIFY2(metrics.horizontalAdvance(text) <= item.width() - 2 * textMargin, qPrintable(text));
      QVERIFY2(metrics.height() <= item.height(), qPrintable(text));
      // right() is the last pixel inside the item, hence the + 1; adding the scroll value turns a
      // viewport position into one in the whole content. An item 150 pixels wide at position 0 in
      // a viewport of 125 needs a scroll range of at least 25.
      QVERIFY2(item.right() + 1 + scroll->value() <= scroll->maximum() + list->viewport()->width(),
               qPrintable(text));
    }
  }

  // With the window's own font, a metrically compatible stand-in for MS Sans Serif fits every line
  // into the stored list width, as the original font does.
  void EveryLineFitsTheListWithTheWindowsFont() {
    // QFontInfo names the font really used, where font() would only repeat the one asked for. With
    // a fallback of other widths the fit says nothing about the layout, so the test is skipped.
    const QString family = QFontInfo(Form->ListBox1->font()).family();
    if (!QStringList({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Arimo"})
             .contains(family))
      QSKIP(qPrintable("no metrically compatible font is installed; the fallback is " + family));
    for (QPushButton* button : {Form->Button1, Form->Button2, Form->Button3, Form->Button4}) {
      QTest::mouseClick(button, Qt::LeftButton);
      for (int row = 0; row < Form->ListBox1->count(); ++row)
        QVERIFY2(Form->ListBox1->viewport()->rect().contains(
                     Form->ListBox1->visualItemRect(Form->ListBox1->item(row))),
                 qPrintable(Form->ListBox1->item(row)->text()));
      // A range of 0 means that there is nothing to scroll sideways.
      QCOMPARE(Form->ListBox1->horizontalScrollBar()->maximum(), 0);
    }
  }

  // A line wider than the list shows in full as a tooltip; a line that fits needs none.
  void ALineCutOffByTheListHasItsTextAsTooltip_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("cutOff");
    QTest::newRow("window's font") << 0 << false;
    QTest::newRow("20-pixel font") << 20 << true;
  }
  void ALineCutOffByTheListHasItsTextAsTooltip() {
    QFETCH(int, pixelSize);
    QFETCH(bool, cutOff);
    QListWidget* list = Form->ListBox1;
    if (pixelSize != 0) {
      QFont font = list->font();
      font.setPixelSize(pixelSize);
      list->setFont(font);
    }
    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    for (int row = 0; row < list->count(); ++row) {
      const QRect item = list->visualItemRect(list->item(row));
      // Makes sure the large font really pushes each line out of view, as otherwise the tooltip
      // would be tested on a line that fits.
      if (cutOff) QVERIFY(!list->viewport()->rect().contains(item));
      if (!cutOff && !list->viewport()->rect().contains(item))
        QSKIP("the fallback font is too wide");
      // Close to the left edge, so the point is on a visible part of the item even when its right
      // end is cut off.
      const QPoint point(item.left() + 4, item.center().y());
      QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
      // Sending the help event directly avoids waiting for the hover delay, and as sendEvent
      // returns after the event is handled, the tooltip can be read at once. Item views receive
      // these events on their viewport.
      QApplication::sendEvent(list->viewport(), &help);
      QCOMPARE(QToolTip::text(), cutOff ? list->item(row)->text() : QString());
      QToolTip::hideText();
    }
  }

  void CtrlCCopiesTheSelectedLines() {
    QListWidget* list = Form->ListBox1;
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    // A known text, so that a copy that does nothing is noticed and an older clipboard cannot make
    // the test pass.
    QGuiApplication::clipboard()->setText("before");
    // A click on the first line, then Ctrl+click on the third, as a user picks two results.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    // Ctrl adds to the selection where a plain click would replace it. visualItemRect is in
    // viewport coordinates, so the clicks go to the viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(2)).center());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // The lines come in list order, joined by a newline with none at the end, and the unselected
    // second line is missing.
    QCOMPARE(QGuiApplication::clipboard()->text(), Button3Lines[0] + "\n" + Button3Lines[2]);
  }

  // The memo's text stays dark on its yellow, and the rest of the window light on dark, whether
  // the dark theme is there at start or is switched on while the window is open.
  void LegibleUnderADarkPalette_data() {
    QTest::addColumn<bool>("switched");
    QTest::newRow("dark at start") << false;
    QTest::newRow("switched from light to dark") << true;
  }
  void LegibleUnderADarkPalette() {
    QFETCH(bool, switched);
    QApplication::setPalette(switched ? LightPalette() : DarkPalette());
    // The window made by init started under the original palette, so it is replaced. The new one
    // is built before the old one is destroyed.
    Form = std::make_unique<TForm1>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    // Changes the theme under the open window, so colours that the form set for itself have to be
    // worked out again.
    if (switched) QApplication::setPalette(DarkPalette());
    // Polled, to give the change time to reach the controls.
    QTRY_COMPARE(Form->ListBox1->palette().color(QPalette::Base),
                 DarkPalette().color(QPalette::Base));
    QCOMPARE(Form->Memo1->palette().color(QPalette::Base), QColor(Qt::yellow));
    // The yellow stays whatever the theme, so the memo cannot take over the theme's text colour:
    // white would hardly show on it.
    QVERIFY(TextContrast(*Form->Memo1, QPalette::Text, *Form->Memo1, QPalette::Base) >= 4.5);
    // Asks the label for its role instead of assuming one, and measures against the form, whose
    // colour shows through.
    QVERIFY(TextContrast(*Form->Label1, Form->Label1->foregroundRole(), *Form, QPalette::Window) >=
            4.5);
    QVERIFY(TextContrast(*Form->Label2, Form->Label2->foregroundRole(), *Form, QPalette::Window) >=
            4.5);
    QVERIFY(TextContrast(*Form->ListBox1, QPalette::Text, *Form->ListBox1, QPalette::Base) >= 4.5);
    QVERIFY(TextContrast(*Form->Button1, QPalette::ButtonText, *Form->Button1, QPalette::Button) >=
            4.5);
    auto* panel = Form->StatusBar1->findChild<QLabel*>();
    QVERIFY(TextContrast(*panel, panel->foregroundRole(), *Form, QPalette::Window) >= 4.5);
    // The dark palette gives window and button different greys, 53 and 66, so they are equal only
    // if the form matches them itself, after a switch as well.
    QCOMPARE(Form->palette().color(QPalette::Window), Form->palette().color(QPalette::Button));
  }

  void TabLeavesTheMemo() {
    // Keyboard focus is reported only for an active window, so the test waits for that before it
    // moves the focus.
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    const QString text = Form->Memo1->toPlainText();
    Form->Memo1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form->Memo1, Qt::Key_Tab);
    // The memo is last in the tab order, so the focus goes round to the first button.
    QCOMPARE(QApplication::focusWidget(), Form->Button1);
    Form->Memo1->setFocus(Qt::TabFocusReason);
    // Shift+Tab arrives as Key_Backtab with the Shift modifier, and leads to the control before
    // the memo in the tab order.
    QTest::keyClick(Form->Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Form->Button4);
    // Tab has to move the focus and not be typed into the text, although the memo is editable.
    QCOMPARE(Form->Memo1->toPlainText(), text);
  }

  void EnterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("lines");
    // The column holds an int, so the key is converted here and turned back into Qt::Key for the
    // key press.
    QTest::newRow("Button1, Return") << 1 << int(Qt::Key_Return) << Button1Lines;
    QTest::newRow("Button2, keypad Enter") << 2 << int(Qt::Key_Enter) << Button2Lines;
    QTest::newRow("Button3, Return") << 3 << int(Qt::Key_Return) << Button3Lines;
    QTest::newRow("Button4, keypad Enter") << 4 << int(Qt::Key_Enter) << Button4Lines;
  }
  void EnterPressesTheFocusedButton() {
    QFETCH(int, button);
    QFETCH(int, key);
    QFETCH(QStringList, lines);
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    QPushButton* buttons[] = {Form->Button1, Form->Button2, Form->Button3, Form->Button4};
    buttons[button - 1]->setFocus(Qt::TabFocusReason);
    // The keypad's Enter is a different key from Return and carries the keypad modifier, so code
    // that accepted only Return or only unmodified keys would miss it.
    QTest::keyClick(buttons[button - 1], Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(ListLines(*Form->ListBox1), lines);
  }

  // The status bar runs along the bottom edge at full width; every other control keeps its place.
  void StatusBarFollowsTheBottomEdge_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(900, 700);
    QTest::newRow("wider") << QSize(800, 453);
    QTest::newRow("taller") << QSize(632, 600);
    QTest::newRow("smaller") << QSize(500, 400);
  }
  void StatusBarFollowsTheBottomEdge() {
    QFETCH(QSize, size);
    QList<QRect> others;
    const QList<QWidget*> controls = {Form->Label1,   Form->Label2,  Form->Button1, Form->Button2,
                                      Form->ListBox1, Form->Button3, Form->Button4, Form->Memo1};
    // Recorded before the resize, as the positions that must still hold afterwards.
    for (QWidget* control : controls) others << control->geometry();
    Form->resize(size);
    // The window system may apply a new size with a delay, so the size is awaited before any
    // geometry is read.
    QTRY_COMPARE(Form->size(), size);
    // At 900 x 700 the bar is at y = 681, 900 wide and still 19 high.
    QCOMPARE(Form->StatusBar1->geometry(), QRect(0, size.height() - 19, size.width(), 19));
    for (int index = 0; index < controls.size(); ++index)
      QCOMPARE(controls[index]->geometry(), others[index]);
    // The size grip sits in the window's corner.
    auto* grip = Form->StatusBar1->findChild<QSizeGrip*>();
    QVERIFY(grip != nullptr);
    // The status bar lays out its grip after being resized, so this is polled too; right() is the
    // last pixel inside, hence the - 1.
    QTRY_COMPARE(grip->geometry().right(), Form->StatusBar1->width() - 1);
  }

  // The frame moved as little as it must, and cut down only where it is larger than the area.
  void FitWithin_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("fitted");
    const QRect stored(192, 107, 632, 453);
    QTest::newRow("fits") << stored << QRect(0, 0, 1024, 768) << stored;
    QTest::newRow("fits exactly") << stored << QRect(192, 107, 632, 453) << stored;
    // The right edge is at 192 + 632 = 824, 24 past the area, so x drops to 168 while y stays.
    QTest::newRow("past the right edge")
        << stored << QRect(0, 0, 800, 600) << QRect(168, 107, 632, 453);
    // The bottom is at 107 + 453 = 560, 60 past the area's 500, so y drops to 47.
    QTest::newRow("past the bottom edge")
        << stored << QRect(0, 0, 1024, 500) << QRect(192, 47, 632, 453);
    QTest::newRow("above a top panel")
        << QRect(192, 10, 632, 453) << QRect(0, 30, 1024, 738) << QRect(192, 30, 632, 453);
    // The area need not start at 0: x rises to 1024, the left edge of that screen, and y already
    // fits.
    QTest::newRow("left of a second screen")
        << stored << QRect(1024, 0, 1280, 1024) << QRect(1024, 107, 632, 453);
    // 1024 x 768 pixels under a scale factor of 2.
    QTest::newRow("larger than the area")
        << stored << QRect(0, 0, 512, 384) << QRect(0, 0, 512, 384);
    // The directions are handled separately: the width is cut from 632 to 600 and x becomes 0,
    // while y and the height are untouched.
    QTest::newRow("wider than the area")
        << stored << QRect(0, 0, 600, 768) << QRect(0, 107, 600, 453);
  }
  void FitWithin() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, fitted);
    QCOMPARE(ninesum::FitWithin(frame, area), fitted);
  }

  // The test screen is 800 x 600, so the stored corner leaves the window 24 pixels past its edge.
  void KeepOnScreenKeepsTheWindowOnTheScreen() {
    const QRect area = Form->screen()->availableGeometry();
    // A precondition: were the window inside already, the check after KeepOnScreen would prove
    // nothing.
    QVERIFY(!area.contains(Form->frameGeometry()));
    Form->KeepOnScreen();
    // A move, like a resize, may take effect only after a round through the window system.
    QTRY_VERIFY(area.contains(Form->frameGeometry()));
    // The window fits the screen, so it must be moved and not made smaller.
    QCOMPARE(Form->size(), QSize(632, 453));
  }

  // Button1 holds the focus at start and shows it, as after a Tab.
  void FocusIsShownAtStart() {
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    QCOMPARE(QApplication::focusWidget(), Form->Button1);
    QStyleOptionButton option;
    // Fills the option as the button does for painting, so the flags below are those the style
    // would see.
    option.initFrom(Form->Button1);
    QVERIFY(option.state & QStyle::State_HasFocus);
    // Many styles draw the focus mark only with this flag, which normally appears after the first
    // use of Tab, so focus alone would not be visible at start.
    QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
  }

  // What a screen reader reads: the list is named by Label1, which labels it; the memo and the
  // status bar have names; each result line is an item of the list.
  void AccessibleNames() {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Form->ListBox1);
    QCOMPARE(list->text(QAccessible::Name), Form->Label1->text());
    QVERIFY(!QAccessible::queryAccessibleInterface(Form->Memo1)->text(QAccessible::Name).isEmpty());
    QVERIFY(!QAccessible::queryAccessibleInterface(Form->StatusBar1)
                 ->text(QAccessible::Name)
                 .isEmpty());
    bool labelled = false;
    // Labelled, asked of Label1, yields the objects it labels. The list only has to be among them.
    for (const auto& [other, relation] :
         QAccessible::queryAccessibleInterface(Form->Label1)->relations(QAccessible::Labelled))
      labelled = labelled || (other->object() == Form->ListBox1);
    QVERIFY(labelled);
  }

  void ListShowsItsLinesToAssistiveTechnology() {
    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(Form->ListBox1)->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), Button4Lines.size());
    // A list is read through the table interface, with one row for each line and the text in
    // column 0.
    for (int row = 0; row < table->rowCount(); ++row)
      QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), Button4Lines[row]);
    // Read when the list takes the focus: how many lines, and the smallest value found.
    const QString description =
        QAccessible::queryAccessibleInterface(Form->ListBox1)->text(QAccessible::Description);
    // Ends with the last line because the values fall from line to line, so the last is the
    // smallest; here it is the one with the value 70.
    QVERIFY2(description.startsWith("4 lines") && description.endsWith(Button4Lines.last()),
             qPrintable(description));
    // A second search checks that the description follows the list and does not keep the text of
    // the first.
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    QVERIFY(QAccessible::queryAccessibleInterface(Form->ListBox1)
                ->text(QAccessible::Description)
                .startsWith("1 line"));
  }

  void ClosingTheWindowEndsTheEventLoop() {
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // Runs only once exec has started the event loop, so the close happens inside the loop it
    // should end.
    QTimer::singleShot(0, Form.get(), &QWidget::close);
    // If closing does not end the loop, this does so after five seconds with the value 1, and the
    // comparison fails instead of the test hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(lastClosed.count(), 1);
  }

 private:
  // Owns the window, so closing it must not delete it as well; cleanup does that.
  std::unique_ptr<TForm1> Form;
  QPalette StartPalette;
};

int main(int argc, char** argv) {
  // Comes before the application is created, which is why the test has a main of its own:
  // QTEST_MAIN would leave no place for it.
  ninesum::SetFloatingPointMode();
  QApplication application(argc, argv);
  WindowTest test;
  // The number of failed tests becomes the exit status, so 0 means that all passed.
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
