// The tally of a puzzle's answers.
#include "puzzle/answers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ninesum {
namespace {

// Two independent 64-bit hashes of the bytes, each a multiply-and-mix over them from its own seed.
std::array<std::uint64_t, 2> KeyOf(char kind, const std::string& bytes) {
  std::array<std::uint64_t, 2> key = {0x9e3779b97f4a7c15u ^ static_cast<std::uint64_t>(kind),
                                      0xc2b2ae3d27d4eb4fu + static_cast<std::uint64_t>(kind)};
  const auto mix = [](std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdu;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53u;
    return x ^ (x >> 33);
  };
  for (const char byte : bytes) {
    key[0] = mix(key[0] ^ static_cast<unsigned char>(byte));
    key[1] = mix(key[1] + static_cast<unsigned char>(byte) * 0x100000001b3u);
  }
  return key;
}

std::array<std::uint64_t, 2> KeyOf(const TAnswerValue& answer) {
  if (answer.Exact) return KeyOf('q', answer.Exact->ToString());
  std::string bytes(10, '\0');
  std::memcpy(bytes.data(), &answer.Plain, 10);
  return KeyOf('x', bytes);
}

bool Before(const TAnswerTally::TListed& a, const TAnswerTally::TListed& b) {
  const auto order = a.Order <=> b.Order;
  if (order != 0) return order < 0;
  return a.Value.Exact.has_value() && !b.Value.Exact.has_value();
}

}  // namespace

void TAnswerTally::Add(const TAnswerValue& answer) {
  if (answer.NoValue != TNoValue::None) {
    ++Unvalued;
    ++UnvaluedBy[static_cast<std::size_t>(answer.NoValue)];
    return;
  }
  Plain = {Valued == 0 ? answer.Plain : Plain.Sum + answer.Plain,
           Valued == 0 ? answer.Plain : std::min(Plain.Smallest, answer.Plain),
           Valued == 0 ? answer.Plain : std::max(Plain.Largest, answer.Plain)};
  ++Valued;
  if (answer.Exact) {
    const TRational& value = *answer.Exact;
    if (!Exact) {
      Exact = TExactTotals{value, value, value};
    } else {
      Exact->Sum = Exact->Sum + value;
      if (value < Exact->Smallest) Exact->Smallest = value;
      if (Exact->Largest < value) Exact->Largest = value;
    }
  } else {
    AllExact = false;
  }
  AddKey(KeyOf(answer));
  Keep({answer, 1, answer.Exact ? *answer.Exact : TRational::FromExtended(answer.Plain)});
}

void TAnswerTally::Keep(const TListed& listed) {
  if (Kept.size() == Listed && Before(Kept.back(), listed)) return;
  const auto place = std::lower_bound(Kept.begin(), Kept.end(), listed, Before);
  if (place != Kept.end() && !Before(listed, *place)) {
    place->Solutions += listed.Solutions;
    return;
  }
  Kept.insert(place, listed);
  if (Kept.size() > Listed) Kept.pop_back();
}

// The keys are compacted whenever they have doubled since the last time, so that repeated values
// take no more room than twice the distinct ones.
void TAnswerTally::AddKey(const std::array<std::uint64_t, 2>& key) {
  Keys.push_back(key);
  if (Keys.size() >= std::max<std::size_t>(1024, 2 * CompactKeys)) Compact();
}

void TAnswerTally::Compact() const {
  std::sort(Keys.begin(), Keys.end());
  Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());
  Keys.shrink_to_fit();
  CompactKeys = Keys.size();
}

void TAnswerTally::Merge(const TAnswerTally& later) {
  if (later.Valued > 0) {
    Plain = Valued == 0 ? later.Plain
                        : TPlainTotals{Plain.Sum + later.Plain.Sum,
                                       std::min(Plain.Smallest, later.Plain.Smallest),
                                       std::max(Plain.Largest, later.Plain.Largest)};
  }
  Valued += later.Valued;
  Unvalued += later.Unvalued;
  for (std::size_t reason = 0; reason < UnvaluedBy.size(); ++reason)
    UnvaluedBy[reason] += later.UnvaluedBy[reason];
  AllExact = AllExact && later.AllExact;
  if (later.Exact) {
    if (!Exact) {
      Exact = later.Exact;
    } else {
      Exact->Sum = Exact->Sum + later.Exact->Sum;
      if (later.Exact->Smallest < Exact->Smallest) Exact->Smallest = later.Exact->Smallest;
      if (Exact->Largest < later.Exact->Largest) Exact->Largest = later.Exact->Largest;
    }
  }
  for (const TListed& listed : later.Kept) Keep(listed);
  for (const auto& key : later.Keys) AddKey(key);
}

std::int64_t TAnswerTally::Distinct() const {
  if (Keys.size() != CompactKeys) Compact();
  return static_cast<std::int64_t>(Keys.size());
}

std::optional<TAnswerTally::TExactTotals> TAnswerTally::ExactTotals() const {
  if (!AllExact) return std::nullopt;
  return Exact;
}

}  // namespace ninesum
