#include "diagnostics/log/AppendOnlyTextStore.h"

#include <gtest/gtest.h>

TEST(AppendOnlyTextStore, EntriesReadBackAcrossChunkBoundariesAndOversizedEntries) {
    AppendOnlyTextStore store;
    std::vector<QByteArray> expected;
    // Enough entries to fill several chunks, with empty ones, binary bytes and
    // one entry larger than a chunk in the middle.
    for (int i = 0; i < 60000; ++i) {
        QByteArray entry;
        if (i % 7 == 0)
            entry = QByteArray();
        else if (i == 30000)
            entry = QByteArray(3 << 20, 'x');
        else
            entry = QByteArray::number(i).repeated(1 + i % 5) + QByteArray("\0\xFF", 2);
        store.append(entry);
        expected.push_back(entry);
    }
    ASSERT_EQ(store.size(), static_cast<qsizetype>(expected.size()));
    for (qsizetype i = 0; i < store.size(); ++i)
        ASSERT_EQ(store.at(i), expected[static_cast<std::size_t>(i)]) << i;
}

// A ring: the oldest entries leave first, counted, the rest read back with their tags,
// the memory stays near the capacity, and the newest entry stays however large.
TEST(AppendOnlyTextStore, ARingDropsTheOldestFirstAndCountsThem) {
    constexpr std::size_t kCapacity = 4 << 20;
    AppendOnlyTextStore store(kCapacity);
    constexpr int kEntries = 400000;
    for (int i = 0; i < kEntries; ++i) {
        store.append(QByteArray::number(i) + " STAV: v provozu\r\n", static_cast<std::uint32_t>(i));
        ASSERT_LE(store.heldBytes(), kCapacity + (1 << 20)) << i;
    }
    ASSERT_GT(store.droppedEntries(), 0);
    ASSERT_EQ(store.droppedEntries() + store.size(), kEntries);
    for (qsizetype i = 0; i < store.size(); i += 997) {
        const qsizetype entry = store.droppedEntries() + i;
        ASSERT_EQ(store.at(i), QByteArray::number(entry) + " STAV: v provozu\r\n") << i;
        ASSERT_EQ(store.tagAt(i), static_cast<std::uint32_t>(entry)) << i;
    }
    EXPECT_EQ(store.at(store.size() - 1), QByteArray::number(kEntries - 1) + " STAV: v provozu\r\n");

    const QByteArray huge(6 << 20, 'x');
    store.append(huge, 7);
    ASSERT_EQ(store.size(), 1);
    EXPECT_EQ(store.at(0), huge);
    EXPECT_EQ(store.droppedEntries(), kEntries);
    store.append("next");
    EXPECT_EQ(store.at(store.size() - 1), "next");
}
