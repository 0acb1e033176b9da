/*
 * Checks that RegisterDatabaseTools answers the commands of the four database tools, even after
 * each was registered with a null handler, and leaves the sequence editor's command unanswered.
 */
#include "databases/views/RegisterDatabaseTools.h"

#include "frame/FrameCommands.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(RegisterDatabaseTools, EveryToolOfTheDatabasesAnswersItsCommand) {
    const int tools[] = {ID_TOOLS_FASTA_INDEX, ID_TOOLS_DB_INDEXER, ID_TOOLS_ENZYME_EDITOR,
                         ID_TOOLS_DB_UTILITIES};
    for (int id : tools) RegisterFrameCommand(id, nullptr);
    RegisterDatabaseTools();
    for (int id : tools) EXPECT_TRUE(HasFrameCommand(id)) << id;
    // The Tools items of other folders are not answered here.
    EXPECT_FALSE(HasFrameCommand(ID_TOOLS_SEQUENCE_EDITOR));
}
