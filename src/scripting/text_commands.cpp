// SPDX-License-Identifier: GPL-3.0-or-later
// The thirteen steps of the command dispatch and the chat line's own commands.
#include "scripting/text_commands.h"

#include "common/numbers.h"

namespace qo::scripting {

namespace {

QByteArray trimmedFrom(const QByteArray &line, qsizetype position1)
{
    return line.mid(position1 - 1).trimmed();
}

// A whole decimal number with nothing else around it (blanks trimmed by the caller).
bool decimalValue(const QByteArray &text, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

bool matchesKeyword(QByteArrayView line, QByteArrayView keyword)
{
    if (line.size() < 1 + keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        char c = line[1 + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

bool isCommandLine(QByteArrayView line)
{
    return !line.isEmpty() && (line[0] == '\'' || line[0] == '`');
}

void TextCommands::dispatch(const QByteArray &typed)
{
    QByteArray line = typed;
    auto copy = [&line] { return line; };

    // 1.-2.
    if (matchesKeyword(line, "PREVIEW OFF")) {
        clearSprite(1);
        line.clear();
    }
    if (matchesKeyword(line, "CLEARALLSPRITES"))
        clearAllSprites();
    // 3.-10.
    auto run = [&copy](CommandFamily &family) {
        QByteArray c = copy();
        family.run(c);
    };
    run(m_families.misc);
    run(m_families.script);
    if (matchesKeyword(line, "SET"))
        run(m_families.setPosition);
    if (matchesKeyword(line, "GO"))
        run(m_families.go);
    if (matchesKeyword(line, "HELP")) {
        run(m_families.help);
        scrollLogToEnd();
    }
    if (matchesKeyword(line, "DEBUG"))
        run(m_families.debug);
    run(m_families.staff);
    run(m_families.av);
    // 11.-13. the chat line's own
    if (matchesKeyword(line, "SETPROP") && line.size() > 8) {
        const QByteArray id = trimmedFrom(line, 9);
        goNaked();
        wearPropById(id);
    }
    if (matchesKeyword(line, "ANIM1"))
        addChatLine(hasAnimatedAv() ? "ANIMATED AV." : "NON ANIMATED AV.");
    if (matchesKeyword(line, "SCALE")) {
        int value = 127;
        if (line.size() > 6 && !decimalValue(trimmedFrom(line, 7), &value)) {
            addChatLine("Please Enter A Number Between 0 and 255.");
            value = 127;
        }
        addChatLine("Scale Set To: " + QByteArray::number(value));
        sendLine("[SCALE     ]", QByteArray::number(value));
    }
}

void TextCommands::clearSprite(int) {}
void TextCommands::clearAllSprites() {}
void TextCommands::goNaked() {}
void TextCommands::wearPropById(const QByteArray &) {}
bool TextCommands::hasAnimatedAv() { return false; }
void TextCommands::addChatLine(const QByteArray &) {}
bool TextCommands::sendLine(QByteArrayView, QByteArrayView) { return false; }
void TextCommands::scrollLogToEnd() {}

} // namespace qo::scripting
