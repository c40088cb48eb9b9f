// The main window as a user sees it: its layout, its buttons, its errors, and closing it.
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/u_ninesum.h"
#include "rtl/fpu.h"

using ninesum::TForm1;

namespace {

QStringList ListLines(const QListWidget& list) {
  QStringList lines;
  for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
  return lines;
}

const QStringList Button1Lines = {"f(5,3,4,7,6,8,9,1,2)=1"};
const QStringList Button2Lines = {"f(1,3,6,5,8,9,7,2,4)=1"};
const QStringList Button3Lines = {"f(1,2,3,5,4,7,6,8,9)=17", "f(1,2,4,3,9,5,7,6,8)=13",
                                  "f(1,2,4,3,9,7,5,6,8)=11", "f(1,2,5,3,9,6,4,8,7)=8",
                                  "f(1,4,5,2,8,7,3,9,6)=5"};
const QStringList Button4Lines = {"f(2,1,5,6,3,7,8,4,9)=672", "f(2,1,6,8,4,7,9,3,5)=435",
                                  "f(4,2,7,5,8,1,9,6,3)=132", "f(5,9,1,7,3,2,8,4,6)=70"};

// Forwards to the window's own list and refuses every line after the first `capacity`.
class TRefusingLines : public ninesum::TResultList {
 public:
  TRefusingLines(ninesum::TResultList& target, int capacity) : Target(target), Capacity(capacity) {}
  void Clear() override {
    Added = 0;
    Target.Clear();
  }
  bool Add(const std::string& line) override { return Added++ < Capacity && Target.Add(line); }

 private:
  ninesum::TResultList& Target;
  int Capacity;
  int Added = 0;
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // A handler bound to a misspelled slot only logs this at run time.
    QTest::failOnWarning(QRegularExpression("No such slot"));
    Form = std::make_unique<TForm1>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  }
  void cleanup() { Form.reset(); }

  void Window() {
    QCOMPARE(Form->windowTitle(), QString("Ninesum"));
    // The outer frame's corner, and the client area inside the frame, which the window system adds.
    QCOMPARE(Form->frameGeometry().topLeft(), QPoint(192, 107));
    QCOMPARE(Form->size(), QSize(632, 453));
    QCOMPARE(Form->font().family(), QString("MS Sans Serif"));
    QCOMPARE(Form->font().pixelSize(), 11);
    QCOMPARE(Form->palette().color(QPalette::Window), Form->palette().color(QPalette::Button));
  }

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
    auto* control = Form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(control != nullptr);
    QCOMPARE(QString(control->metaObject()->className()), className);
    QCOMPARE(control->geometry(), geometry);
    if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), caption);
  }

  // Label2 sizes itself to its text, as the stored layout's font would make it 107 x 13.
  void Label2FitsItsText() {
    QCOMPARE(Form->Label2->text(), QString("f(A,B,C,D,E,F,G,H,I)=X"));
    QCOMPARE(Form->Label2->pos(), QPoint(488, 48));
    QVERIFY(Form->Label2->width() >=
            Form->Label2->fontMetrics().horizontalAdvance(Form->Label2->text()));
  }

  void ListLinesAreThirteenPixelsHigh() {
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QCOMPARE(Form->ListBox1->visualItemRect(Form->ListBox1->item(0)).height(), 13);
    QCOMPARE(Form->ListBox1->visualItemRect(Form->ListBox1->item(1)).top(), 13);
  }

  void ControlsAreCreatedInOrder() {
    QStringList names;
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
    QVERIFY(!Form->ListBox1->isSortingEnabled());
    QCOMPARE(Form->ListBox1->count(), 0);
  }

  void Memo() {
    QPlainTextEdit* memo = Form->Memo1;
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->document()->blockCount(), 29);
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
    QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), lines);
  }

  void SwitchingButtonsReplacesTheList() {
    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), Button3Lines);
  }

  void ErrorInAClickIsShownAndTheWindowGoesOn() {
    ninesum::TResultList& listBox = Form->ResultList();
    TRefusingLines refusing(listBox, 2);
    Form->SetResultList(refusing);
    QTest::mouseClick(Form->Button3, Qt::LeftButton);
    auto* box = Form->findChild<QMessageBox*>();
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(), QString("Unable to insert a line"));
    QCOMPARE(ListLines(*Form->ListBox1), Button3Lines.mid(0, 2));
    box->accept();

    Form->SetResultList(listBox);
    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    QCOMPARE(ListLines(*Form->ListBox1), Button4Lines);
  }

  void ClosingTheWindowEndsTheEventLoop() {
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, Form.get(), &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(lastClosed.count(), 1);
  }

 private:
  std::unique_ptr<TForm1> Form;
};

int main(int argc, char** argv) {
  ninesum::SetFloatingPointMode();
  QApplication application(argc, argv);
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
