// The summary of a puzzle's solutions, how an answer prints, and what is said of formulas of the
// wrong kind.
#include <bit>
#include <cstdio>

#include "puzzle/puzzle.h"
#include "rtl/format.h"

namespace ninesum {
namespace {

// Distinct answers beyond these are summed up in one line.
constexpr std::size_t ListedAnswers = 20;

std::string DecimalText(Extended value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", value);
  std::string decimal = text;
  const std::size_t point = decimal.find('.');
  if (point != std::string::npos) decimal.replace(point, 1, UserDecimalPoint());
  return decimal;
}

std::string ExactText(const TRational& value) {
  return value.IsWhole() ? value.ToGroupedInteger(UserThousandsSeparator()) : value.ToString();
}

void AddLine(std::string& text, const std::string& line) { text += line + "\n"; }

// The distinct answers with how often each occurs, then their totals over all solutions: exact
// where every answer is, in extended arithmetic otherwise.
void AddAnswers(std::string& text, const TSolveReport& report) {
  const std::size_t distinct = report.ExactAnswers.size() + report.PlainAnswers.size();
  AddLine(text, "Answers: " + FormatCount(static_cast<std::int64_t>(distinct), "distinct value",
                                          "distinct values"));
  std::size_t listed = 0;
  const auto list = [&](const std::string& answer, std::int64_t solutions) {
    if (listed++ < ListedAnswers)
      AddLine(text, "  " + answer + " from " + FormatCount(solutions, "solution", "solutions"));
  };
  for (const auto& [answer, solutions] : report.ExactAnswers) list(ExactText(answer), solutions);
  for (const auto& [answer, solutions] : report.PlainAnswers) list(DecimalText(answer), solutions);
  if (listed > ListedAnswers)
    AddLine(text,
            "  and " + FormatCount(static_cast<std::int64_t>(listed - ListedAnswers)) + " more");
  std::string totals;
  if (report.PlainAnswers.empty()) {
    TRational sum = TRational::FromInteger(0);
    for (const auto& [answer, solutions] : report.ExactAnswers)
      sum = sum + answer * TRational::FromInteger(solutions);
    totals = "sum " + ExactText(sum) + ", smallest " +
             ExactText(report.ExactAnswers.begin()->first) + ", largest " +
             ExactText(report.ExactAnswers.rbegin()->first);
  } else {
    totals = "sum " + DecimalText(report.PlainAnswerTotals.Sum) + ", smallest " +
             DecimalText(report.PlainAnswerTotals.Smallest) + ", largest " +
             DecimalText(report.PlainAnswerTotals.Largest) + " (in extended arithmetic)";
  }
  AddLine(text,
          (report.Solutions == 1 ? "  over the solution: "
                                 : "  over all " + FormatCount(report.Solutions) + " solutions: ") +
              totals);
}

}  // namespace

std::string FormatAnswer(const TAnswerValue& answer) {
  return answer.Exact ? ExactText(*answer.Exact) : DecimalText(answer.Plain);
}

std::string NumberAmongConditions(std::string_view text) {
  std::string message = "'";
  message.append(text).append("' is a number, and a puzzle needs conditions such as A + B = C");
  return message;
}

std::string ConditionAsAnswer(std::string_view text) {
  std::string message = "the answer '";
  message.append(text).append("' is a condition, not a number");
  return message;
}

std::string AnswerOnlyLettersMessage(std::string_view text, std::uint32_t letters) {
  std::string names;
  for (int letter = 0; letter < LetterCount; ++letter) {
    if ((letters >> letter & 1) == 0) continue;
    if (!names.empty()) names += ", ";
    names += static_cast<char>('A' + letter);
  }
  std::string message = "the answer '";
  message.append(text).append(std::popcount(letters) == 1 ? "' uses the letter " : "' uses the letters ");
  return message + names + ", which no condition uses; an answer is made from the digits of a solution";
}

std::string FormatSolveReport(const TSolveReport& report, const TAssignmentSpace& space) {
  std::string text;
  if (report.Solutions == 0) {
    AddLine(text,
            "No solution among " + FormatCount(report.Assignments, "assignment", "assignments"));
  } else if (report.Solutions == 1) {
    AddLine(text, "1 solution among " +
                      FormatCount(report.Assignments, "assignment", "assignments") +
                      ": it is unique");
  } else {
    AddLine(text, FormatCount(report.Solutions) + " solutions among " +
                      FormatCount(report.Assignments, "assignment", "assignments"));
  }
  if (report.Solutions > 0 && !(report.ExactAnswers.empty() && report.PlainAnswers.empty()))
    AddAnswers(text, report);
  const auto skipped = [&](std::int64_t count, const char* why) {
    if (count > 0)
      AddLine(text, "Skipped " + FormatCount(count, "assignment", "assignments") + " where " + why +
                        ": no solution there");
  };
  skipped(report.SkippedForDivisionByZero, "a divisor is 0");
  skipped(report.SkippedForNegativeRoot, "a square root is of a negative number");
  const auto decided = [&](std::int64_t count, const char* why) {
    if (count > 0)
      AddLine(text, "Decided in extended arithmetic at " +
                        FormatCount(count, "assignment", "assignments") + " where " + why);
  };
  decided(report.DecidedByPlainForIrrationalRoot, "a square root is not a rational number");
  decided(report.DecidedByPlainForPower, "a power's exponent is not a whole number");
  decided(report.DecidedByPlainForSize, "an exact value would grow beyond a million bits");
  if (report.FirstDecidedByPlain)
    AddLine(text, "  the first of them at " + FormatAssignment(*report.FirstDecidedByPlain, space));
  if (report.FirstDisagreement) {
    AddLine(text, "Extended arithmetic alone would count " + FormatCount(report.PlainSolutions) +
                      ": it misses " + FormatCount(report.MissedByPlain) + " and wrongly accepts " +
                      FormatCount(report.AcceptedByPlain) + ", the first at " +
                      FormatAssignment(*report.FirstDisagreement, space));
  } else {
    AddLine(text, "Extended arithmetic alone gives the same verdict at every assignment.");
  }
  return text;
}

}  // namespace ninesum
