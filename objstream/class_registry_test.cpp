/*
 * Checks the registry in two ways. Registries local to a test are filled by hand from shared
 * entries, which shows sorting, duplicates and exact lookup without interference from other
 * classes. The program's own registry is then searched for a class that registered itself during
 * static initialisation, and its measured offset is compared with a real object's addresses.
 */
#include "objstream/class_registry.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "containers/disposable.h"

namespace {

// The two factories exist to be told apart by address; neither is called here.
TPersistent* makeNothing() {
  return nullptr;
}
TPersistent* makeOther() {
  return nullptr;
}

std::vector<std::string> namesIn(const TClassRegistry& registry) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(registry.itemCount));
  for (std::int32_t i = 0; i < registry.itemCount; ++i) {
    names.push_back(static_cast<const TClassEntry*>(registry.slots[i])->name);
  }
  return names;
}

// Entries for registries of the tests' own. Their constructors register
// them with the program's registry too, so they live as long as it does.
struct LocalEntries {
  TClassEntry topic{"THelpTopic", &makeNothing, 8};
  TClassEntry index{"THelpIndex", &makeNothing, 8};
  // Shares its name with topic but differs in factory and offset, so a test can see which of the
  // two was kept.
  TClassEntry secondTopic{"THelpTopic", &makeOther, 16};
};
const LocalEntries entries;

TEST(ClassRegistry, KeepsNamesSortedAndTheFirstOfEqualNames) {
  TClassRegistry registry;
  registry.registerClass(entries.topic);
  registry.registerClass(entries.index);
  registry.registerClass(entries.secondTopic);
  // The index was registered second but comes first, since 'I' sorts before 'T'. The third
  // registration leaves the count at two.
  EXPECT_EQ(namesIn(registry),
            (std::vector<std::string>{"THelpIndex", "THelpTopic"}));
  EXPECT_EQ(registry.findClass("THelpTopic"), &entries.topic);
  EXPECT_EQ(registry.findClass("THelpTopic")->factory, &makeNothing);
}

TEST(ClassRegistry, LookupIsExactAndCaseSensitive) {
  TClassRegistry registry;
  registry.registerClass(entries.topic);
  registry.registerClass(entries.index);
  // name => found
  struct Case {
    const char* name;
    bool found;
  };
  // The misses differ from a registered name by case, by one character too few or too many, or by
  // being empty.
  const Case cases[] = {{"THelpTopic", true},   {"THelpIndex", true},
                        {"thelptopic", false},  {"THelpTopi", false},
                        {"THelpTopics", false}, {"", false}};
  for (const Case& t : cases) {
    EXPECT_EQ(registry.findClass(t.name) != nullptr, t.found) << t.name;
  }
}

TEST(ClassRegistry, ComparesNamesAsUnsignedBytes) {
  TClassRegistry registry;
  EXPECT_LT(registry.compareKeys("A", "B"), 0);
  EXPECT_GT(registry.compareKeys("b", "B"), 0);
  EXPECT_LT(registry.compareKeys("Ab", "Abc"), 0);
  EXPECT_GT(registry.compareKeys("Abc", "Ab"), 0);
  EXPECT_EQ(registry.compareKeys("Abc", "Abc"), 0);
  // As unsigned bytes this is 233 - 122 = 111; with signed characters 0xE9 would be -23 and sort
  // before 'z'.
  EXPECT_GT(registry.compareKeys("\xE9", "z"), 0);
}

// Two bases before the persistent part: its offset is not zero, and the
// measured offset must convert between the two addresses exactly.
class TLayered : public TDisposable, public TPersistent {
 public:
  static TPersistent* createEmpty() { return new (std::nothrow) TLayered(); }
  static const TClassEntry classEntry;
  const char* className() const override { return "TLayered"; }
  void* loadFields(TObjReader&) override { return this; }
  void storeFields(TObjWriter&) override {}
  double padding = 0;
};

// The offset argument is evaluated before the constructor runs, so createEmpty must work while the
// class is not yet registered.
const TClassEntry TLayered::classEntry("TLayered", &TLayered::createEmpty,
                                       persistentBaseOffset<TLayered>());

TEST(ClassRegistry, StaticEntriesRegisterBeforeMainWithTheirOffset) {
  const TClassEntry* entry = TClassRegistry::instance().findClass("TLayered");
  ASSERT_EQ(entry, &TLayered::classEntry);
  TLayered object;
  // The implicit conversion moves the pointer to the TPersistent part, which gives the expected
  // offset independently of the template.
  const TPersistent* part = &object;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(part) -
                reinterpret_cast<std::uintptr_t>(&object),
            static_cast<std::uintptr_t>(entry->baseOffset));
  // With an offset of zero the comparison above would hold even if nothing had been measured.
  EXPECT_NE(entry->baseOffset, 0);
}

}  // namespace
