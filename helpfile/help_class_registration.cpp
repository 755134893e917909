// The registration of the two persistent help classes, during static
// initialisation and in this order: "THelpTopic", then "THelpIndex". Both
// entries live in this one unit so that the order is fixed; every use of
// either class reaches it through className(), so no program that uses the
// help model can lose the registration at link time.

#include "helpfile/help_format.h"
#include "helpfile/help_index.h"
#include "helpfile/help_topic.h"

const TClassEntry THelpTopic::classEntry(topicClassName,
                                         &THelpTopic::createEmpty,
                                         persistentBaseOffset<THelpTopic>());

const TClassEntry THelpIndex::classEntry(indexClassName,
                                         &THelpIndex::createEmpty,
                                         persistentBaseOffset<THelpIndex>());

const char* THelpTopic::className() const {
  return classEntry.name;
}

const char* THelpIndex::className() const {
  return classEntry.name;
}
