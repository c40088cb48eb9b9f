// The main window's set-up beyond the stored layout, and its four handlers.
#include "app/u_ninesum.h"

#include <QFont>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <exception>
#include <memory>
#include <new>

#include "ui_u_ninesum.h"

namespace ninesum {

TForm1* Form1 = nullptr;

namespace {

// The stored layout cannot give a font's size in pixels.
QFont FormFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);  // the system's sans-serif stands in where it is missing
  font.setPixelSize(11);
  return font;
}

constexpr int ItemHeight = 13;

}  // namespace

void TListBoxLines::Clear() { ListBox.clear(); }

bool TListBoxLines::Add(const std::string& line) {
  try {
    auto item = std::make_unique<QListWidgetItem>(QString::fromStdString(line));
    // The stored item height, and the width the line needs beside the style's text margins, so a
    // long line scrolls rather than being cut short.
    const int textMargin =
        ListBox.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &ListBox) + 1;
    item->setSizeHint(
        QSize(ListBox.fontMetrics().horizontalAdvance(item->text()) + 2 * textMargin, ItemHeight));
    ListBox.addItem(item.release());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

TForm1::TForm1(QWidget* parent) : QWidget(parent), Layout(std::make_unique<Ui::TForm1>()) {
  Layout->setupUi(this);
  Button1 = Layout->Button1;
  Button2 = Layout->Button2;
  ListBox1 = Layout->ListBox1;
  Button3 = Layout->Button3;
  Button4 = Layout->Button4;
  Label1 = Layout->Label1;
  StatusBar1 = Layout->StatusBar1;
  Memo1 = Layout->Memo1;
  Label2 = Layout->Label2;
  ListBoxLines = std::make_unique<TListBoxLines>(*ListBox1);
  Lines = ListBoxLines.get();

  // The layout stores only the client area's size for a window; its corner is placed here.
  move(192, 107);
  setFont(FormFont());
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);

  QPalette yellow = Memo1->palette();
  yellow.setColor(QPalette::Base, Qt::yellow);
  Memo1->setPalette(yellow);

  // Label2 sizes itself to its text from its stored corner; with the stored font that is the
  // stored 107 x 13, and a wider stand-in font still shows the whole pattern.
  Label2->adjustSize();

  // A panel of the status bar rather than its plain message area.
  StatusBar1->addWidget(Layout->StatusPanel1);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() { RunSearch(1); }
void TForm1::Button2Click() { RunSearch(2); }
void TForm1::Button3Click() { RunSearch(3); }
void TForm1::Button4Click() { RunSearch(4); }

void TForm1::RunSearch(int button) {
  try {
    Search.RunBuiltIn(button, *Lines);
  } catch (const std::exception& error) {
    // Window-modal: the event loop goes on, and the lines added before the error stay.
    auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(),
                                QString::fromUtf8(error.what()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
}

}  // namespace ninesum
