// The tables of port and board fields against the names that tools show
// for the store's properties: a property that the module publishes without
// a name would show as a bare number, and a name without a published
// property names nothing.
#include <gtest/gtest.h>

#include <set>

#include "inventory/board_fields.h"
#include "inventory/port_fields.h"
#include "serialkiv/property_names.h"

namespace {

template <class Record, std::size_t N>
std::set<PropertyId> PublishedBy(const RecordField<Record> (&fields)[N]) {
    std::set<PropertyId> published;
    for (const RecordField<Record>& field : fields)
        if (IsPublished(field)) published.insert(field.property);
    return published;
}

template <std::size_t N>
std::set<PropertyId> Named(const PropertyIdName (&names)[N]) {
    std::set<PropertyId> named;
    for (const PropertyIdName& name : names) named.insert(name.id);
    return named;
}

TEST(RecordFields, EveryPublishedPropertyHasTheNameToolsShowAndNoOther) {
    EXPECT_EQ(PublishedBy(kPortFields), Named(kPortPropertyNames));
    EXPECT_EQ(PublishedBy(kBoardFields), Named(kBoardPropertyNames));
}

}  // namespace
