// SPDX-License-Identifier: GPL-3.0-or-later
// The speech text normalisers.
#include "connection/speech_text.h"

#include <gtest/gtest.h>

namespace qo::connection {
namespace {

TEST(SpeechText, MakeSpeakableTable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Ann: brb :) #1", "Ann  be right back  smile number 1"},
        {"see http://x.org now", "see  url"},
        {"qo is here", "qo is here"},             // no blank before: not a word
        {"hi qo", "hi Q O"},
        {"hi qox", "hi qox"},                     // no blank after
        {"go to qoc://a:1:2 now", "go to  QO link"},
        {"ROFLMAO", " laughs alot"},
        {"rofl", " laughs"},
        {"LoL", " laugh"},
        {"ok ty", "ok  thank you"},
        {"tyty", " thank you thank you"},
        {"ok yw", "ok  you are welcome"},
        {"ok yw now", "ok yw now"},
        {"oh wb", "oh  welcome back"},
        {"dont *s* *x", " don't  smile x"},
        {"a <g> <b", "a  grin b"},
        {"so :P", "so  sticks out tongue"},
        {"so :P x", "so P x"},
        {"x :)~", "x  sticks out tongue"},
        {"x :o)", "x  smile"},
        {"x ;( y", "x  frown y"},
        {"x :] :x :/", "x  grin  zips lips  muses"},
        {"a yummm b", "a  yawmm b"},
        {"hmm", " humm"},
        {"(c)", " c "},
        {"a\xa9" "b", "a b"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(makeSpeakable(in), QByteArray(out)) << in;
}

TEST(SpeechText, SpeakableSymbols)
{
    EXPECT_EQ(speakableSymbols("\x86" "a\x99" "b\xa7\xa9\xbfz"), QByteArray("Ta(tm)bS(c)?z"));
}

} // namespace
} // namespace qo::connection
