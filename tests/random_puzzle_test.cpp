// Random small puzzles, each solved by Solve and by a brute force of this file's own: its own
// expression trees, printed as the text that Solve parses, and evaluated exactly in GMP rational
// arithmetic extended by one square root (numbers p + q sqrt(r)), so that conditions with
// irrational roots have exact verdicts too. Where this arithmetic cannot say what the exact verdict
// is (two different roots meet, an irrational side equals the other), the puzzle is not compared.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "puzzle/puzzle.h"
#include "search/space.h"

namespace ninesum {
namespace {

// A number p + q sqrt(r), with r no square of a rational where q is not 0; Tainted where it was
// computed from an irrational root, so that Solve may not know it exactly even where q is 0.
struct TRoot {
  mpq_class P, Q, R;
  bool Tainted = false;
};

enum class TState { Value, NoValue, Unsupported };

struct TNumber {
  TState State = TState::Value;
  TRoot Value;
};

TNumber NoValue() { return {TState::NoValue, {}}; }
TNumber Unsupported() { return {TState::Unsupported, {}}; }
TNumber Rational(const mpq_class& value, bool tainted = false) {
  return {TState::Value, {value, 0, 0, tainted}};
}

bool IsSquare(const mpq_class& x) {
  return x >= 0 && mpz_perfect_square_p(x.get_num_mpz_t()) != 0 &&
         mpz_perfect_square_p(x.get_den_mpz_t()) != 0;
}

int Sign(const TRoot& x) {
  const int p = sgn(x.P), q = sgn(x.Q);
  if (q == 0) return p;
  if (p == 0 || p == q) return q;
  const mpq_class rational = x.P * x.P, irrational = x.Q * x.Q * x.R;
  return rational > irrational ? p : q;
}

// The root that both share; nothing where they have different ones.
std::optional<mpq_class> CommonRoot(const TRoot& a, const TRoot& b) {
  if (a.Q == 0) return b.R;
  if (b.Q == 0 || a.R == b.R) return a.R;
  return std::nullopt;
}

TNumber Made(const mpq_class& p, const mpq_class& q, const mpq_class& r, bool tainted) {
  if (q == 0) return Rational(p, tainted);
  return {TState::Value, {p, q, r, tainted}};
}

// An operation on two numbers, where both have a value.
template <class Operation>
TNumber Both(const TNumber& a, const TNumber& b, Operation operation) {
  if (a.State == TState::NoValue || b.State == TState::NoValue) return NoValue();
  if (a.State == TState::Unsupported || b.State == TState::Unsupported) return Unsupported();
  return operation(a.Value, b.Value);
}

TNumber Sum(const TRoot& a, const TRoot& b, int sign) {
  const std::optional<mpq_class> r = CommonRoot(a, b);
  if (!r) return Unsupported();
  return Made(a.P + sign * b.P, a.Q + sign * b.Q, *r, a.Tainted || b.Tainted);
}

TNumber Product(const TRoot& a, const TRoot& b) {
  const std::optional<mpq_class> r = CommonRoot(a, b);
  if (!r) return Unsupported();
  return Made(a.P * b.P + a.Q * b.Q * *r, a.P * b.Q + a.Q * b.P, *r, a.Tainted || b.Tainted);
}

bool IsZero(const TRoot& x) { return x.P == 0 && x.Q == 0; }

// Where a divisor is exactly 0 there is no value, whatever the dividend; a divisor that is 0 only
// by cancelling roots is beyond what Solve can know.
TNumber Quotient(const TNumber& a, const TNumber& b) {
  if (b.State == TState::Value && IsZero(b.Value))
    return b.Value.Tainted ? Unsupported() : NoValue();
  return Both(a, b, [](const TRoot& x, const TRoot& y) {
    const mpq_class norm = y.P * y.P - y.Q * y.Q * y.R;
    TRoot conjugate{y.P / norm, -y.Q / norm, y.R, y.Tainted};
    return Product(x, conjugate);
  });
}

TNumber Remainder(const TNumber& a, const TNumber& b) {
  if (b.State == TState::Value && IsZero(b.Value))
    return b.Value.Tainted ? Unsupported() : NoValue();
  return Both(a, b, [](const TRoot& x, const TRoot& y) {
    if (x.Q != 0 || y.Q != 0) return Unsupported();
    const mpq_class quotient = x.P / y.P;
    const mpz_class whole = quotient.get_num() / quotient.get_den();  // toward zero
    return Rational(x.P - y.P * mpq_class(whole), x.Tainted || y.Tainted);
  });
}

TNumber SquareRoot(const TNumber& a) {
  if (a.State != TState::Value) return a;
  const TRoot& x = a.Value;
  if (Sign(x) < 0) return x.Tainted ? Unsupported() : NoValue();
  if (x.Q != 0 || x.Tainted) return Unsupported();
  if (!IsSquare(x.P)) return Made(0, 1, x.P, true);
  mpq_class root;
  mpz_sqrt(root.get_num_mpz_t(), x.P.get_num_mpz_t());
  mpz_sqrt(root.get_den_mpz_t(), x.P.get_den_mpz_t());
  return Rational(root);
}

TNumber Power(const TNumber& base, int exponent) {
  if (base.State != TState::Value) return base;
  if (exponent == 0) return Rational(1, base.Value.Tainted);
  if (exponent < 0 && IsZero(base.Value)) return base.Value.Tainted ? Unsupported() : NoValue();
  TNumber result = Rational(1, base.Value.Tainted);
  for (int k = 0; k < std::abs(exponent); ++k) result = Both(result, base, Product);
  return exponent > 0 ? result : Quotient(Rational(1), result);
}

// A truth: true, false, no value, or not known here.
enum class TTruth { True, False, NoValue, Unsupported };

TTruth Compare(const std::string& comparison, const TNumber& a, const TNumber& b) {
  const TNumber difference =
      Both(a, b, [](const TRoot& x, const TRoot& y) { return Sum(x, y, -1); });
  if (difference.State == TState::NoValue) return TTruth::NoValue;
  if (difference.State == TState::Unsupported) return TTruth::Unsupported;
  const int sign = Sign(difference.Value);
  if (sign == 0 && difference.Value.Tainted) return TTruth::Unsupported;
  const bool holds = comparison == "="    ? sign == 0
                     : comparison == "<>" ? sign != 0
                     : comparison == "<"  ? sign < 0
                     : comparison == "<=" ? sign <= 0
                     : comparison == ">"  ? sign > 0
                                          : sign >= 0;
  return holds ? TTruth::True : TTruth::False;
}

// 'and': false wins over a missing value, which wins over true; 'or' the other way round.
TTruth Join(bool isAnd, TTruth a, TTruth b) {
  const TTruth winning = isAnd ? TTruth::False : TTruth::True;
  if (a == winning || b == winning) return winning;
  if (a == TTruth::Unsupported || b == TTruth::Unsupported) return TTruth::Unsupported;
  if (a == TTruth::NoValue || b == TTruth::NoValue) return TTruth::NoValue;
  return isAnd ? TTruth::True : TTruth::False;
}

// An expression tree: a number or a condition, printed in full parentheses.
struct TNode {
  enum TKind {
    Letters,
    Literal,
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Negate,
    Root,
    Absolute,
    Power,
    Minimum,
    Maximum,
    Count,
    DigitSum,
    Concat,
    Compare,
    Test,
    And,
    Or
  } Kind;
  std::string Text;  // the letters, the literal as written, the comparison or the test
  mpq_class Value;   // a literal's
  int Exponent = 0;
  std::shared_ptr<TNode> Left, Right;
};
using TTree = std::shared_ptr<TNode>;

struct TLiteral {
  const char* Text;
  long Numerator, Denominator;
};
constexpr TLiteral Literals[] = {{"0", 0, 1},   {"1", 1, 1},    {"2", 2, 1},
                                 {"3", 3, 1},   {"12", 12, 1},  {"0.1", 1, 10},
                                 {"0.2", 1, 5}, {"0.3", 3, 10}, {"1.5", 3, 2}};

class TGenerator {
 public:
  TGenerator(std::mt19937& random, const std::string& letters) : Random(random), Pool(letters) {}

  TTree Number(int depth) {
    const int kind = Pick(depth <= 0 ? 2 : 16);
    auto node = std::make_shared<TNode>();
    switch (kind) {
      case 0:
        node->Kind = TNode::Letters;
        node->Text = Pool.substr(Pick(static_cast<int>(Pool.size())), 1);
        if (Pick(4) == 0) node->Text += Pool[Pick(static_cast<int>(Pool.size()))];
        if (node->Text.size() == 2 && node->Text[0] == node->Text[1]) node->Text.pop_back();
        break;
      case 1: {
        const TLiteral& literal = Literals[Pick(std::size(Literals))];
        node->Kind = TNode::Literal;
        node->Text = literal.Text;
        node->Value = mpq_class(literal.Numerator, literal.Denominator);
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5:
      case 6: {
        constexpr TNode::TKind Binary[] = {TNode::Add, TNode::Subtract, TNode::Multiply,
                                           TNode::Divide, TNode::Remainder};
        node->Kind = Binary[kind - 2];
        node->Left = Number(depth - 1);
        node->Right = Number(depth - 1);
        break;
      }
      case 7:
      case 8:
      case 9: {
        constexpr TNode::TKind Unary[] = {TNode::Negate, TNode::Root, TNode::Absolute};
        node->Kind = Unary[kind - 7];
        node->Left = Number(depth - 1);
        break;
      }
      case 10:
        node->Kind = TNode::Power;
        node->Left = Number(depth - 1);
        node->Exponent = Pick(5) - 2;
        break;
      case 11:
      case 12:
        node->Kind = kind == 11 ? TNode::Minimum : TNode::Maximum;
        node->Left = Number(depth - 1);
        node->Right = Number(depth - 1);
        break;
      case 13:
        node->Kind = TNode::Count;
        node->Left = Comparison(depth - 1);
        node->Right = Comparison(depth - 1);
        break;
      case 14:
        node->Kind = TNode::DigitSum;
        node->Left = DigitsArgument(depth - 1);
        break;
      default:
        node->Kind = TNode::Concat;
        node->Left = DigitsArgument(depth - 1);
        node->Right = DigitsArgument(depth - 1);
        break;
    }
    return node;
  }

  // A number of any kind but a literal that digit_sum and concat refuse as they read it: one that
  // is not whole, or negated.
  TTree DigitsArgument(int depth) {
    for (;;) {
      TTree argument = Number(depth);
      const TTree& literal = argument->Kind == TNode::Negate ? argument->Left : argument;
      if (literal->Kind != TNode::Literal) return argument;
      if (literal->Value.get_den() == 1 && (literal == argument || literal->Value == 0))
        return argument;
    }
  }

  TTree Comparison(int depth) {
    constexpr const char* Comparisons[] = {"=", "<>", "<", "<=", ">", ">="};
    auto node = std::make_shared<TNode>();
    node->Kind = TNode::Compare;
    node->Text = Comparisons[Pick(std::size(Comparisons))];
    node->Left = Number(depth);
    node->Right = Pick(3) == 0 ? RoundedAway(node->Left) : Number(depth);
    return node;
  }

  TTree Condition(int depth) {
    auto node = std::make_shared<TNode>();
    if (depth > 0 && Pick(3) == 0) {
      node->Kind = Pick(2) == 0 ? TNode::And : TNode::Or;
      node->Left = Condition(depth - 1);
      node->Right = Condition(depth - 1);
      return node;
    }
    if (Pick(4) == 0) {
      constexpr const char* Tests[] = {"is_prime", "is_square", "is_cube", "is_triangular"};
      node->Kind = TNode::Test;
      node->Text = Tests[Pick(std::size(Tests))];
      node->Left = Number(2);
      return node;
    }
    constexpr const char* Comparisons[] = {"=", "<>", "<", "<=", ">", ">="};
    node->Kind = TNode::Compare;
    node->Text = Comparisons[Pick(std::size(Comparisons))];
    node->Left = Number(2);
    node->Right = Pick(3) == 0 ? RoundedAway(node->Left) : Number(Pick(2));
    return node;
  }

  // The same value as x exactly, (x + 0.1) - 0.1, which rounding may move: a comparison with it
  // is often left to exact arithmetic.
  static TTree RoundedAway(const TTree& x) {
    auto tenth = std::make_shared<TNode>(TNode{TNode::Literal, "0.1", mpq_class(1, 10), 0, {}, {}});
    auto sum = std::make_shared<TNode>(TNode{TNode::Add, "", 0, 0, x, tenth});
    return std::make_shared<TNode>(TNode{TNode::Subtract, "", 0, 0, sum, tenth});
  }

  int Pick(std::size_t count) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(Random);
  }

 private:
  std::mt19937& Random;
  std::string Pool;
};

std::string Printed(const TTree& node) {
  const auto binary = [&](const char* operation) {
    return "(" + Printed(node->Left) + " " + operation + " " + Printed(node->Right) + ")";
  };
  switch (node->Kind) {
    case TNode::Letters:
    case TNode::Literal:
      return node->Text;
    case TNode::Add:
      return binary("+");
    case TNode::Subtract:
      return binary("-");
    case TNode::Multiply:
      return binary("*");
    case TNode::Divide:
      return binary("/");
    case TNode::Remainder:
      return binary("%");
    case TNode::Negate:
      return "(-" + Printed(node->Left) + ")";
    case TNode::Root:
      return "sqrt(" + Printed(node->Left) + ")";
    case TNode::Absolute:
      return "abs(" + Printed(node->Left) + ")";
    case TNode::Power:
      return "(" + Printed(node->Left) + ")^(" + std::to_string(node->Exponent) + ")";
    case TNode::Compare:
      return Printed(node->Left) + " " + node->Text + " " + Printed(node->Right);
    case TNode::Test:
      return node->Text + "(" + Printed(node->Left) + ")";
    case TNode::Minimum:
      return "min(" + Printed(node->Left) + ", " + Printed(node->Right) + ")";
    case TNode::Maximum:
      return "max(" + Printed(node->Left) + ", " + Printed(node->Right) + ")";
    case TNode::Count:
      return "count(" + Printed(node->Left) + ", " + Printed(node->Right) + ")";
    case TNode::DigitSum:
      return "digit_sum(" + Printed(node->Left) + ")";
    case TNode::Concat:
      return "concat(" + Printed(node->Left) + ", " + Printed(node->Right) + ")";
    case TNode::And:
      return "(" + Printed(node->Left) + ") and (" + Printed(node->Right) + ")";
    case TNode::Or:
      return "(" + Printed(node->Left) + ") or (" + Printed(node->Right) + ")";
  }
  return "";
}

// The smaller or the larger of two values; a rational value chosen beside an irrational one is
// one that Solve need not know exactly, as it cannot know the other.
TNumber Chosen(bool smaller, const TNumber& a, const TNumber& b) {
  return Both(a, b, [&](const TRoot& x, const TRoot& y) {
    const TNumber difference = Sum(x, y, -1);
    if (difference.State != TState::Value) return difference;
    const int sign = Sign(difference.Value);
    TNumber chosen{TState::Value, (smaller ? sign <= 0 : sign >= 0) ? x : y};
    chosen.Value.Tainted = x.Tainted || y.Tainted || x.Q != 0 || y.Q != 0;
    return chosen;
  });
}

// How many of two truths hold: no value where one has none, as Solve counts only values.
TNumber Counted(TTruth a, TTruth b) {
  if (a == TTruth::Unsupported || b == TTruth::Unsupported) return Unsupported();
  if (a == TTruth::NoValue || b == TTruth::NoValue) return NoValue();
  return Rational((a == TTruth::True) + (b == TTruth::True));
}

// The decimal digits of a rational value known exactly: none for a fraction or a negative
// number, which have no value in digit_sum and concat; nothing known here of one computed through
// an irrational root.
std::optional<TNumber> DigitsOf(const TNumber& x, std::string& digits) {
  if (x.State != TState::Value) return x;
  if (x.Value.Q != 0 || x.Value.Tainted) return Unsupported();
  if (x.Value.P.get_den() != 1 || x.Value.P < 0) return NoValue();
  digits = x.Value.P.get_num().get_str(10);
  return std::nullopt;
}

TNumber DigitSum(const TNumber& x) {
  std::string digits;
  if (const std::optional<TNumber> without = DigitsOf(x, digits)) return *without;
  int sum = 0;
  for (const char digit : digits) sum += digit - '0';
  return Rational(sum);
}

// The digits of a and then of b; where neither has a value, the first one's reason, as Solve
// gives the more telling of the two.
TNumber Concat(const TNumber& a, const TNumber& b) {
  std::string left, right;
  const std::optional<TNumber> leftWithout = DigitsOf(a, left), rightWithout = DigitsOf(b, right);
  if (leftWithout && rightWithout)
    return leftWithout->State == TState::NoValue || rightWithout->State == TState::NoValue
               ? NoValue()
               : Unsupported();
  if (leftWithout) return *leftWithout;
  if (rightWithout) return *rightWithout;
  return Rational(mpq_class(mpz_class(left == "0" ? right : left + right, 10)));
}

TTruth Truth(const TTree& node, const std::vector<int>& digitOf);

TNumber Value(const TTree& node, const std::vector<int>& digitOf) {
  const auto left = [&] { return Value(node->Left, digitOf); };
  const auto right = [&] { return Value(node->Right, digitOf); };
  switch (node->Kind) {
    case TNode::Letters: {
      mpq_class number = 0;
      for (const char letter : node->Text) number = number * 10 + digitOf[letter - 'A'];
      return Rational(number);
    }
    case TNode::Literal:
      return Rational(node->Value);
    case TNode::Add:
      return Both(left(), right(), [](const TRoot& x, const TRoot& y) { return Sum(x, y, 1); });
    case TNode::Subtract:
      return Both(left(), right(), [](const TRoot& x, const TRoot& y) { return Sum(x, y, -1); });
    case TNode::Multiply:
      return Both(left(), right(), Product);
    case TNode::Divide:
      return Quotient(left(), right());
    case TNode::Remainder:
      return Remainder(left(), right());
    case TNode::Negate:
      return Both(Rational(0), left(),
                  [](const TRoot& x, const TRoot& y) { return Sum(x, y, -1); });
    case TNode::Root:
      return SquareRoot(left());
    case TNode::Absolute: {
      const TNumber x = left();
      if (x.State != TState::Value || Sign(x.Value) >= 0) return x;
      return Both(Rational(0), x, [](const TRoot& a, const TRoot& b) { return Sum(a, b, -1); });
    }
    case TNode::Power:
      return Power(left(), node->Exponent);
    case TNode::Minimum:
    case TNode::Maximum:
      return Chosen(node->Kind == TNode::Minimum, left(), right());
    case TNode::Count:
      return Counted(Truth(node->Left, digitOf), Truth(node->Right, digitOf));
    case TNode::DigitSum:
      return DigitSum(left());
    case TNode::Concat:
      return Concat(left(), right());
    default:
      return Unsupported();
  }
}

// Whether a whole number of magnitude at most 10^5 is of the kind the test names, by counting.
bool IsOfKindByCounting(const std::string& test, long n) {
  if (test == "is_prime") {
    if (n < 2) return false;
    for (long divisor = 2; divisor * divisor <= n; ++divisor)
      if (n % divisor == 0) return false;
    return true;
  }
  for (long k = -50; k <= 1000; ++k) {
    if (test == "is_square" && k * k == n) return true;
    if (test == "is_cube" && k * k * k == n) return true;
    if (test == "is_triangular" && k >= 0 && k * (k + 1) / 2 == n) return true;
  }
  return false;
}

// p + q sqrt(r) with q not 0 is irrational, so no whole number; a rational value computed through
// an irrational root may not be known exactly to Solve.
TTruth Test(const std::string& test, const TNumber& x) {
  if (x.State == TState::NoValue) return TTruth::NoValue;
  if (x.State == TState::Unsupported || x.Value.Tainted) return TTruth::Unsupported;
  if (x.Value.Q != 0 || x.Value.P.get_den() != 1) return TTruth::False;
  if (abs(x.Value.P.get_num()) > 100000) return TTruth::Unsupported;
  return IsOfKindByCounting(test, x.Value.P.get_num().get_si()) ? TTruth::True : TTruth::False;
}

TTruth Truth(const TTree& node, const std::vector<int>& digitOf) {
  if (node->Kind == TNode::Test) return Test(node->Text, Value(node->Left, digitOf));
  if (node->Kind == TNode::Compare)
    return Compare(node->Text, Value(node->Left, digitOf), Value(node->Right, digitOf));
  return Join(node->Kind == TNode::And, Truth(node->Left, digitOf), Truth(node->Right, digitOf));
}

// The letters of the runs of letters in a tree, and the first letters of those of two.
void CollectLetters(const TTree& node, std::string& letters, std::string& leading) {
  if (!node) return;
  if (node->Kind == TNode::Letters) {
    for (const char letter : node->Text)
      if (letters.find(letter) == std::string::npos) letters += letter;
    if (node->Text.size() > 1 && leading.find(node->Text[0]) == std::string::npos)
      leading += node->Text[0];
  }
  CollectLetters(node->Left, letters, leading);
  CollectLetters(node->Right, letters, leading);
}

struct TRandomPuzzle {
  std::vector<TTree> Conditions;
  // None, one or two.
  std::vector<TTree> Answers;
  std::vector<int> Digits;
  bool LeadingZeros = false;
  std::string Text;  // for the messages
};

// The answers as --answer takes them, between commas.
std::string AnswerText(const TRandomPuzzle& puzzle) {
  std::string text;
  for (const TTree& answer : puzzle.Answers) text += (text.empty() ? "" : ", ") + Printed(answer);
  return text;
}

TRandomPuzzle RandomPuzzle(std::mt19937& random) {
  constexpr const char* Pools[] = {"AB", "ABC", "XYZ", "ABQ", "CDEF"};
  TGenerator generate(random, Pools[std::uniform_int_distribution<int>(0, 4)(random)]);
  TRandomPuzzle puzzle;
  const int conditions = 1 + generate.Pick(2);
  for (int k = 0; k < conditions; ++k) puzzle.Conditions.push_back(generate.Condition(2));
  const int answers = generate.Pick(3);
  for (int k = 0; k < answers; ++k) puzzle.Answers.push_back(generate.Number(2));
  for (int digit = 0; digit <= 9; ++digit)
    if (generate.Pick(3) != 0) puzzle.Digits.push_back(digit);
  puzzle.LeadingZeros = generate.Pick(2) == 0;
  for (const TTree& condition : puzzle.Conditions) puzzle.Text += "'" + Printed(condition) + "' ";
  if (!puzzle.Answers.empty()) puzzle.Text += "--answer '" + AnswerText(puzzle) + "' ";
  puzzle.Text += puzzle.LeadingZeros ? "--leading-zeros --digits" : "--digits";
  for (const int digit : puzzle.Digits) puzzle.Text += " " + std::to_string(digit);
  return puzzle;
}

// What the brute force finds: each solution's digits in the order of the letters, with its answers
// one after the other where the puzzle has any (nothing for no value, Unsupported state where only extended
// arithmetic knows it); nothing at all where the puzzle is beyond it.
struct TBrute {
  std::vector<std::vector<int>> Solutions;
  std::vector<TNumber> Answers;
  std::int64_t Assignments = 0, Skipped = 0;
};

std::optional<TBrute> BruteForce(const TRandomPuzzle& puzzle, const std::string& letters,
                                 const std::string& leading) {
  TBrute brute;
  std::vector<int> digitOf(26, -1);
  std::vector<bool> used(puzzle.Digits.size(), false);
  bool beyond = false;
  const auto judge = [&] {
    ++brute.Assignments;
    TTruth all = TTruth::True;
    for (const TTree& condition : puzzle.Conditions)
      all = Join(true, all, Truth(condition, digitOf));
    if (all == TTruth::Unsupported) beyond = true;
    if (all == TTruth::NoValue) ++brute.Skipped;
    if (all != TTruth::True) return;
    std::vector<int> solution;
    for (const char letter : letters) solution.push_back(digitOf[letter - 'A']);
    brute.Solutions.push_back(solution);
    for (const TTree& answer : puzzle.Answers) brute.Answers.push_back(Value(answer, digitOf));
  };
  const auto place = [&](const auto& self, std::size_t position) -> void {
    if (beyond) return;
    if (position == letters.size()) return judge();
    const bool isLeading = leading.find(letters[position]) != std::string::npos;
    for (std::size_t k = 0; k < puzzle.Digits.size(); ++k) {
      if (used[k] || (puzzle.Digits[k] == 0 && isLeading && !puzzle.LeadingZeros)) continue;
      used[k] = true;
      digitOf[letters[position] - 'A'] = puzzle.Digits[k];
      self(self, position + 1);
      used[k] = false;
    }
  };
  place(place, 0);
  if (beyond) return std::nullopt;
  return brute;
}

TEST(RandomPuzzles, SolveAsAnExactBruteForceOfTheirOwnDoes) {
  std::mt19937 random(20240521);
  int compared = 0, withRoots = 0, withTests = 0, withFunctions = 0, withDigits = 0;
  for (int attempt = 0; attempt < 3000 && compared < 400; ++attempt) {
    const TRandomPuzzle random_puzzle = RandomPuzzle(random);
    // The letters and rules come from the conditions alone; an answer only reads them.
    std::string letters, leading, answerLetters, answerLeading;
    for (const TTree& condition : random_puzzle.Conditions)
      CollectLetters(condition, letters, leading);
    for (const TTree& answer : random_puzzle.Answers)
      CollectLetters(answer, answerLetters, answerLeading);
    std::sort(letters.begin(), letters.end());
    if (letters.size() > random_puzzle.Digits.size()) continue;
    if (answerLetters.find_first_not_of(letters) != std::string::npos) continue;
    const std::optional<TBrute> expected = BruteForce(random_puzzle, letters, leading);
    if (!expected) continue;
    ++compared;
    withRoots += random_puzzle.Text.find("sqrt") != std::string::npos;
    withTests += random_puzzle.Text.find("is_") != std::string::npos;
    withFunctions += random_puzzle.Text.find("min(") != std::string::npos ||
                     random_puzzle.Text.find("max(") != std::string::npos ||
                     random_puzzle.Text.find("count(") != std::string::npos;
    withDigits += random_puzzle.Text.find("digit_sum(") != std::string::npos ||
                  random_puzzle.Text.find("concat(") != std::string::npos;

    SCOPED_TRACE(random_puzzle.Text);
    TPuzzle puzzle;
    for (const TTree& condition : random_puzzle.Conditions)
      puzzle.Conditions.push_back(TFormula::Parse(Printed(condition)));
    if (!random_puzzle.Answers.empty()) puzzle.Answers = ReadAnswers(AnswerText(random_puzzle));
    const TAssignmentSpace space =
        PuzzleSpace(puzzle, random_puzzle.Digits, random_puzzle.LeadingZeros);
    std::vector<std::vector<int>> solutions;
    std::vector<TAnswerValue> answers;
    const TSolveReport report =
        Solve(puzzle, space, [&](const TLetterValues& values, const TAnswerValues* answer) {
          std::vector<int> solution;
          for (const char letter : letters)
            solution.push_back(static_cast<int>(values[letter - 'A']));
          solutions.push_back(solution);
          if (answer) answers.insert(answers.end(), answer->begin(), answer->end());
        });
    ASSERT_EQ(report.Assignments, expected->Assignments);
    ASSERT_EQ(solutions, expected->Solutions);
    ASSERT_EQ(report.SkippedForDivisionByZero + report.SkippedForNegativeRoot +
                  report.SkippedForNotWholeDigits,
              expected->Skipped);
    ASSERT_EQ(answers.size(), expected->Answers.size());
    for (std::size_t k = 0; k < answers.size(); ++k) {
      const TNumber& want = expected->Answers[k];
      SCOPED_TRACE("answer " + std::to_string(k));
      if (want.State == TState::NoValue) {
        EXPECT_FALSE(answers[k].Exact.has_value());
        EXPECT_NE(answers[k].NoValue, TNoValue::None);
      } else if (want.State == TState::Value && want.Value.Q == 0 && !want.Value.Tainted) {
        ASSERT_TRUE(answers[k].Exact.has_value());
        EXPECT_EQ(answers[k].Exact->ToString(), want.Value.P.get_str());
      } else if (want.State == TState::Value) {
        EXPECT_EQ(answers[k].NoValue, TNoValue::None);
      }
    }
  }
  EXPECT_GE(compared, 300);
  EXPECT_GE(withRoots, 50);
  EXPECT_GE(withTests, 50);
  EXPECT_GE(withFunctions, 50);
  EXPECT_GE(withDigits, 50);
}

}  // namespace
}  // namespace ninesum
