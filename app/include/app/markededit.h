// Text fields that mark the place in what was typed where it does not parse.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>

namespace ninesum {

// The colour of a problem's mark and message on `background`: a dark red on a light colour and
// a light red on a dark one, legible on either.
QColor ProblemColour(const QColor& background);

// The conditions field: a line for each condition. Enter and Return start no new line, so that
// they press the window's default button; Shift+Enter starts one.
class TMarkedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

  // Underlines the character at `position`, an index into the text, or the place after the last
  // character of a line; -1 marks nothing.
  void SetMark(int position);
  int Mark() const { return MarkedPosition; }
  // Where the mark is drawn on the viewport; empty where there is none.
  QRect MarkRect() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int MarkedPosition = -1;
};

// A field of one line, such as the answer, that marks a place the same way.
class TMarkedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

  void SetMark(int position);
  int Mark() const { return MarkedPosition; }
  QRect MarkRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int MarkedPosition = -1;
};

}  // namespace ninesum
