// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/sign_on_ident.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qo::connection;

namespace {

// The hash as the protocol defines it, computed independently in 64 bits and reduced.
QByteArray referenceHash(QByteArrayView text, std::string_view alphabet)
{
    std::uint64_t value = 0;
    std::uint64_t power = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        power = (power * 37) % (1ull << 32);
        const auto j = alphabet.find(text[i]);
        if (j != std::string_view::npos)
            value = (value + j * power) % (1ull << 32);
    }
    QByteArray out = QByteArray::number(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    return (out + QByteArray(17, ' ')).left(16);
}

QByteArray code(QByteArrayView text, const IdentCoderTable &t)
{
    return identCode(text, t);
}

} // namespace

TEST(SignOnIdent, CodersEmitOnlyForDigitsAndCapitals)
{
    const IdentCoderTable &a = kDefaultIdentCoderA;
    EXPECT_EQ(code("0Z", a), QByteArray(a[0].data(), 1) + QByteArray(a[35].data(), 1));
    EXPECT_EQ(code(" a-z\t", a), QByteArray());
    EXPECT_EQ(code("", a), QByteArray());
}

TEST(SignOnIdent, HashWrapsAndPrintsSigned)
{
    // Long inputs overflow 32 bits many times over; short ones do not.
    for (QByteArray input : {QByteArray(""), QByteArray("A"), QByteArray("ZZZZZZZZZZZZZZZZV2"),
                             QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_0123456789"), QByteArray("a b")}) {
        const QByteArray h = identHash(input, kDefaultIdentHashAlphabet);
        EXPECT_EQ(h.size(), 16) << input.constData();
        EXPECT_EQ(h, referenceHash(input, kDefaultIdentHashAlphabet)) << input.constData();
    }
    EXPECT_EQ(identHash("", kDefaultIdentHashAlphabet), QByteArray("0").append(15, ' '));
    // Some long input reaches the negative range and prints its sign.
    bool sawNegative = false;
    for (int n = 1; n < 40 && !sawNegative; ++n)
        sawNegative = identHash(QByteArray(n, 'Z'), kDefaultIdentHashAlphabet).startsWith('-');
    EXPECT_TRUE(sawNegative);
}

TEST(SignOnIdent, ProductKeyKeepsOnlyCodedCharacters)
{
    EXPECT_EQ(cleanProductKey("ab-12 3x_Z"), QByteArray("AB123XZ"));
    EXPECT_EQ(cleanProductKey(""), QByteArray());
}

struct IdentCase {
    const char *label;
    QByteArray volume, machine, product;
};

void PrintTo(const IdentCase &c, std::ostream *os)
{
    *os << c.label;
}

class SignOnIdentBlock : public ::testing::TestWithParam<IdentCase> {};

TEST_P(SignOnIdentBlock, FollowsTheLayout)
{
    const IdentCase &c = GetParam();
    const SignOnIdentTables t;
    const QByteArray ident = signOnIdent(c.volume, c.machine, c.product);
    ASSERT_EQ(ident.size(), kSignOnIdentLength);

    const QByteArray block16 = (c.volume + c.machine + QByteArray(16, ' ')).left(16);
    const QByteArray codedA = identCode(block16, t.coderA);
    EXPECT_EQ(codedA.size(), c.machine.isEmpty() ? 8 : 16);
    EXPECT_TRUE(ident.startsWith(codedA));

    QByteArray mixed = identCode(c.machine, t.coderB) + QByteArray(t.markerA.data(), 3)
                       + identHash(block16 + QByteArray(t.markerB.data(), 2) + cleanProductKey(c.product),
                                   t.hashAlphabet);
    mixed = (mixed + QByteArray(20, ' ')).left(20);
    EXPECT_EQ(ident.mid(codedA.size(), 20), mixed);
    EXPECT_EQ(ident.mid(codedA.size() + 20, c.machine.size()), c.machine);
    const qsizetype used = codedA.size() + 20 + c.machine.size();
    EXPECT_EQ(ident.mid(used), QByteArray(kSignOnIdentLength - used, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignOnIdentBlock,
    ::testing::Values(IdentCase{"full", "1A2B3C4D", "DEADBEEF", "00330-80000-00000-AA123"},
                      IdentCase{"noProductKey", "1A2B3C4D", "0F0F0F0F", ""},
                      IdentCase{"noMachineId", "1A2B3C4D", "", "XYZ"},
                      IdentCase{"nothing", "00000000", "", ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(SignOnIdent, ProductKeyChangesOnlyTheHash)
{
    const QByteArray a = signOnIdent("1A2B3C4D", "DEADBEEF", "");
    const QByteArray b = signOnIdent("1A2B3C4D", "DEADBEEF", "KEY1");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.left(16), b.left(16));
    EXPECT_EQ(a.right(8), b.right(8));
}

TEST(SignOnIdent, PlainTextLayout)
{
    const QByteArray ident = signOnIdent("1A2B3C4D", "DEADBEEF", "");
    const QByteArray name40(40, 'n');
    const QByteArray plain = signOnPlain("CHAL", ident, name40, "pw,1");
    EXPECT_EQ(plain, "CHAL" + ident + "e" + name40 + "pw,1");
    // A longer name is cut to the 40 characters the configuration holds.
    EXPECT_EQ(signOnPlain("", ident, QByteArray(45, 'n'), ""), ident + "e" + name40);
    EXPECT_EQ(signOnPlain("C", ident, "Bob", ""), "C" + ident + "3Bob");
}
