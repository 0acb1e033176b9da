// The messages child programs post to the main window: five names, registered once, in order.

#include "frame/RegisteredMessages.h"

#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

using namespace zar;

TEST(RegisteredMessages, FiveNamesInOrder) {
    const RegisteredMessages& m = ProgramMessages();
    EXPECT_EQ(RegisteredMessageName(m.databaseSize), QStringLiteral("WM_DATABASE_SIZE"));
    EXPECT_EQ(RegisteredMessageName(m.dravelMSProgress), QStringLiteral("ZV_DRAVELMS_PROGRESS"));
    EXPECT_EQ(RegisteredMessageName(m.dravelMSnProgress), QStringLiteral("ZV_DRAVELMSN_PROGRESS"));
    EXPECT_EQ(RegisteredMessageName(m.massmapProgress), QStringLiteral("ZV_MASSMAP_PROGRESS"));
    EXPECT_EQ(RegisteredMessageName(m.sorvexProgress), QStringLiteral("ZV_SORVEX_PROGRESS"));
    EXPECT_LT(m.databaseSize, m.dravelMSProgress);
    EXPECT_LT(m.massmapProgress, m.sorvexProgress);
}

TEST(RegisteredMessages, RegisteredOnceAndTheSameForAChildThatRegistersTheName) {
    const RegisteredMessages& first = ProgramMessages();
    EXPECT_EQ(&ProgramMessages(), &first);
    // A child program registers the name itself and must get the number the window listens for.
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("ZV_SORVEX_PROGRESS")), first.sorvexProgress);
    EXPECT_GE(first.databaseSize, kFirstRegisteredMessage);
}
