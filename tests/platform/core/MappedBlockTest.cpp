// Mapped blocks come zeroed at any size, and a vector on the mapped allocator keeps its elements
// as it grows from heap blocks into mapped ones and back.

#include "platform/core/MappedBlock.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace zar;

TEST(MappedBlock, BlocksComeZeroedAndWritable) {
    for (const std::size_t bytes : {kMappedBlockBytes, kMappedBlockBytes + 1, std::size_t{1} << 21,
                                    (std::size_t{1} << 21) + 4097, std::size_t{5} << 20}) {
        for (const bool populate : {false, true})
            for (const bool largePages : {true, false}) {
                auto* block = static_cast<unsigned char*>(MapBlock(bytes, populate, largePages));
                ASSERT_NE(block, nullptr) << bytes;
                EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) {
                    return b == 0;
                })) << bytes;
                block[0] = 1;
                block[bytes - 1] = 2;
                EXPECT_EQ(block[bytes - 1], 2);
                UnmapBlock(block, bytes);
            }
    }
}

TEST(MappedBlock, VectorKeepsItsElementsAcrossHeapAndMappedBlocks) {
    std::vector<QString, MappedAllocator<QString>> texts;
    std::vector<std::uint32_t, MappedAllocator<std::uint32_t>> numbers;
    const int n = 200000;  // well past the mapped size for both
    for (int i = 0; i < n; ++i) {
        texts.push_back(QString::number(i));
        numbers.push_back(static_cast<std::uint32_t>(i) * 3u);
    }
    for (int i = 0; i < n; i += 997) {
        ASSERT_EQ(texts[static_cast<std::size_t>(i)], QString::number(i));
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i) * 3u);
    }
    texts.resize(10);
    texts.shrink_to_fit();
    numbers.resize(10);
    numbers.shrink_to_fit();
    EXPECT_EQ(texts.back(), QStringLiteral("9"));
    EXPECT_EQ(numbers.back(), 27u);
}
