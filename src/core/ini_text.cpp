#include "ini_text.h"

#include <QByteArrayView>

namespace {
bool isPlainNameCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-' || c == u'.';
}

bool isUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// A key or section name as QSettings spells it: plain characters as they are, the others of
// Latin-1 as %XX. Nothing for a group separator or a wider character.
std::optional<QByteArray> spelledName(const QString& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray spelled;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (isPlainNameCharacter(u)) {
            spelled += static_cast<char>(u);
        } else if (u <= 0xff && u != u'/') {
            spelled += '%';
            spelled += kHex[u / 16];
            spelled += kHex[u % 16];
        } else {
            return std::nullopt;
        }
    }
    return spelled;
}

// Whether name is spelled as QSettings spells names: then no other spelling in the file reads
// as the same name, and comparing bytes compares names. A '\' separates groups in a key.
bool isSpelledAsWritten(QByteArrayView name, bool groupSeparators) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (isPlainNameCharacter(static_cast<unsigned char>(c)) || (c == '\\' && groupSeparators))
            continue;
        if (c != '%' || i + 2 >= name.size() || !isUpperHexDigit(name[i + 1]) ||
            !isUpperHexDigit(name[i + 2]))
            return false;
        const char16_t escaped =
            static_cast<char16_t>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2]));
        if (isPlainNameCharacter(escaped) || escaped == u'/')
            return false;
        i += 2;
    }
    return true;
}

// One line of the file as QSettings reads it: its content ends at a ';' outside quotes, and a
// '\' escapes the character after it. Nothing when the line goes on in the next one (a quote
// left open, or a '\' at its end): such text is not plain.
struct LineContent {
    QByteArrayView text;   // trimmed
    qsizetype equals = -1; // of the first '=' outside quotes, in text
};

std::optional<LineContent> contentOf(QByteArrayView line) {
    bool inQuotes = false;
    qsizetype end = line.size();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            if (++i == line.size())
                return std::nullopt;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            end = i;
            break;
        }
    }
    if (inQuotes)
        return std::nullopt;
    LineContent content{line.first(end).trimmed()};
    inQuotes = false;
    for (qsizetype i = 0; i < content.text.size() && content.equals < 0; ++i) {
        const char c = content.text[i];
        if (c == '\\')
            ++i;
        else if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '=' && !inQuotes)
            content.equals = i;
    }
    return content;
}
} // namespace

std::optional<QByteArray> IniValueLine(const QString& key, const QString& text) {
    const std::optional<QByteArray> name = spelledName(key);
    if (!name)
        return std::nullopt;
    // A text that begins with '@' would read as a typed value: QSettings doubles the '@'.
    const QString value = text.startsWith(u'@') ? u'@' + text : text;
    bool escapes = false;
    bool needsQuotes = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Control characters and surrogates are escaped in ways of QSettings' own.
        if (u < 0x20 || c.isSurrogate())
            return std::nullopt;
        escapes = escapes || u == u'"' || u == u'\\';
        needsQuotes = needsQuotes || u == u';' || u == u',' || u == u'=';
    }
    QByteArray bytes;
    if (escapes) {
        QString escaped;
        escaped.reserve(value.size() + 16);
        for (const QChar c : value) {
            if (c == u'"' || c == u'\\')
                escaped += u'\\';
            escaped += c;
        }
        bytes = escaped.toUtf8();
    } else {
        bytes = value.toUtf8();
    }
    if (needsQuotes || bytes.startsWith(' ') || bytes.endsWith(' '))
        bytes = '"' + bytes + '"';
    return *name + '=' + bytes;
}

std::optional<QByteArray> WithIniValueLine(const QByteArray& iniText, const QString& section,
                                           const QString& key, const QByteArray& line) {
    const std::optional<QByteArray> sectionName = spelledName(section);
    const std::optional<QByteArray> keyName = spelledName(key);
    // A '\r' is a line end of its own to QSettings, and not one it writes here.
    if (!sectionName || !keyName || iniText.contains('\r'))
        return std::nullopt;
    enum class Section { Top, Ours, Other } in = Section::Top;
    int ourHeaders = 0;
    qsizetype keyLine = -1;
    qsizetype keyLineEnd = -1;
    qsizetype addAt = -1; // after the last line of ours that holds a value, or our header
    for (qsizetype begin = 0; begin < iniText.size();) {
        qsizetype end = iniText.indexOf('\n', begin);
        if (end < 0)
            end = iniText.size();
        const qsizetype next = end < iniText.size() ? end + 1 : end;
        const std::optional<LineContent> content =
            contentOf(QByteArrayView(iniText).sliced(begin, end - begin));
        if (!content)
            return std::nullopt;
        const QByteArrayView text = content->text;
        if (text.isEmpty()) {
            begin = next;
            continue;
        }
        if (text.front() == '[') {
            if (!text.endsWith(']'))
                return std::nullopt;
            const QByteArrayView name = text.sliced(1, text.size() - 2);
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                in = Section::Top;
            } else if (!isSpelledAsWritten(name, false)) {
                return std::nullopt;
            } else if (name == *sectionName) {
                if (++ourHeaders > 1)
                    return std::nullopt;
                in = Section::Ours;
                addAt = next;
            } else {
                in = Section::Other;
            }
            begin = next;
            continue;
        }
        if (content->equals < 0)
            return std::nullopt;
        const QByteArrayView name = text.first(content->equals);
        // At the top level a '\' would name a key of our section too.
        if (!isSpelledAsWritten(name, in != Section::Top))
            return std::nullopt;
        if (in == Section::Ours) {
            if (name == *keyName) {
                if (keyLine >= 0)
                    return std::nullopt;
                keyLine = begin;
                keyLineEnd = end;
            }
            addAt = next;
        }
        begin = next;
    }
    if (ourHeaders == 0)
        return std::nullopt;
    if (keyLine >= 0)
        return iniText.first(keyLine) + line + iniText.sliced(keyLineEnd);
    QByteArray edited = iniText.first(addAt);
    if (!edited.endsWith('\n'))
        edited += '\n';
    return edited + line + '\n' + iniText.sliced(addAt);
}
