/*
 * Turns the text of a formula into a tree that can be computed and written out again. The text is
 * cut into tokens, a recursive parser builds the nodes from them, and the finished formula keeps
 * those nodes in one vector, linked by index. Each stage stops at its first fault and reports it
 * with an Italian message and a column counted in characters, not bytes. A formula is accepted
 * only if its own written-out form can be parsed too, so the printing code and the parser must be
 * changed together.
 */
#include "notebook/expression.h"

#include <cstdlib>
#include <limits>

#include "model/machine_state.h"

namespace rz47 {

std::string modelValueText(const ModelValue& value)
{
    return value ? std::to_string(*value) : std::string(kImpossible);
}

std::string formulaErrorText(const FormulaError& error)
{
    return "carattere " + std::to_string(error.column) + ": " + error.message;
}

namespace {

// The sign tokens stand for meanings, not characters: several typed signs can give the same kind,
// so the parser need not know which one was used. The kind end marks the close of the list and is
// put there by the lexer, never typed.
enum class Tok {
    end,
    number,
    input,
    output1,
    output2,
    impossible,
    plus,
    minus,
    times,
    divide,
    open,
    close,
    bar,
    equals,
};

struct Token {
    Tok kind = Tok::end;
    int column = 0;  // first character, from 1
    std::string text;  // as written, for the messages
    long long number = 0;  // for Tok::number
    char bracket = 0;  // '(' '[' '{' or ')' ']' '}'
};

// One character of UTF-8 text: its code point and its bytes. A byte that
// starts no valid sequence stands for itself, so every input is read.
struct CodePoint {
    char32_t value = 0;
    std::size_t bytes = 1;
};

// Needs at < text.size(). A broken or cut-off sequence gives U+FFFD with a length of one byte, so
// a loop that advances by bytes still moves on and tries again at the next byte. For ×, stored as
// C3 97, the lead gives 3, and (3 << 6) | 0x17 is 0xD7 with a length of 2.
CodePoint decode(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {0xFFFD, 1};
    }
    // This must come before the loop below, which reads the following bytes without checking the
    // end of the text.
    if (at + length > text.size())
        return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0xFFFD, 1};
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    return {value, length};
}

bool isLetter(char32_t c)
{
    // × (0xD7) and ÷ (0xF7) lie inside the range of accented letters and are taken out of it.
    // Otherwise x×2 would be read as a word beginning with "x×" instead of a name, a sign and a
    // number.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == '\r' || c == '\n'; }

// Changes only A to Z. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so
// lowering a word byte by byte leaves accented letters whole.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowered(std::string_view word)
{
    std::string out(word);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

std::string quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// Counted in numbers, names and signs.
std::string tooLong()
{
    return "la formula è troppo lunga: al massimo " + std::to_string(kMaxFormulaTokens) + " numeri, nomi e segni";
}

// When error is set, tokens holds only what was read before the fault and has no end token, so
// error must be looked at first.
struct LexResult {
    std::vector<Token> tokens;
    std::optional<FormulaError> error;
};

// The largest number that may be typed. It also guarantees that a number token fits the 16-bit
// field of a formula node.
constexpr long long kLargest = std::numeric_limits<std::int16_t>::max();

// Reads a formula's text into tokens, a step for each kind of token. The
// first fault (a character no token starts with, a number past the
// machine's range, an unknown name) ends the reading with its message.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) {}
    LexResult run();

private:
    // Each step reads the rest of the token whose first character (starting
    // at byte `start`) has been read; false on a fault, kept in the result.
    bool readNumber(Token& token, std::size_t start, char32_t first);
    bool readWord(Token& token, std::size_t start);
    bool readOutputNumber(Token& token);
    bool readSign(Token& token, std::size_t start, char32_t sign);
    bool fail(int column, std::string message);

    // A view, not a copy: the text must outlive the lexer. The position in bytes and the column in
    // characters advance together but by different amounts, since × moves the first by 2 and the
    // second by 1.
    std::string_view m_text;
    std::size_t m_at = 0;
    int m_column = 1;
    LexResult m_result;
};

// Can be called once per lexer, because the result is moved out. The column is noted before the
// character is counted, so a token points at its own first character. Blanks leave no token but
// still count, so in "x  + 1" the plus is at column 4.
LexResult Lexer::run()
{
    while (m_at < m_text.size()) {
        const CodePoint c = decode(m_text, m_at);
        const std::size_t start = m_at;
        Token token;
        token.column = m_column;
        m_at += c.bytes;
        ++m_column;
        if (isBlank(c.value))
            continue;
        const bool read = isDigit(c.value)    ? readNumber(token, start, c.value)
                          : isLetter(c.value) ? readWord(token, start)
                                              : readSign(token, start, c.value);
        if (!read)
            return std::move(m_result);
        m_result.tokens.push_back(std::move(token));
    }
    // The end token lets the parser look at the current token without a bounds check. Its column
    // is one past the last character, which is where a message about something missing at the end
    // points.
    Token end;
    end.kind = Tok::end;
    end.column = m_column;
    m_result.tokens.push_back(end);
    return std::move(m_result);
}

bool Lexer::fail(int column, std::string message)
{
    m_result.error = FormulaError{column, std::move(message)};
    return false;
}

bool Lexer::readNumber(Token& token, std::size_t start, char32_t first)
{
    long long value = static_cast<long long>(first - '0');
    bool tooLarge = false;
    while (m_at < m_text.size() && isDigit(static_cast<unsigned char>(m_text[m_at]))) {
        value = value * 10 + (m_text[m_at] - '0');
        // Once past the limit the value is held at 32768, so a very long row of digits cannot
        // overflow. For 400000 the value reaches 40000, is set to 32768, and the next digit takes
        // it over the limit again. Reading goes on to the last digit so that the message can quote
        // the whole number.
        if (value > kLargest)
            tooLarge = true, value = kLargest + 1;
        ++m_at;
        ++m_column;
    }
    token.text = std::string(m_text.substr(start, m_at - start));
    if (tooLarge)
        return fail(token.column,
                    "il numero " + quoted(token.text) + " è troppo grande: la macchina conta fino a 32767");
    token.kind = Tok::number;
    token.number = value;
    return true;
}

bool Lexer::readWord(Token& token, std::size_t start)
{
    // Only letters continue a word, so "x2" becomes the name x and the number 2, which the parser
    // then refuses for want of a sign, while "uscita1" still finds its number in the next step.
    while (m_at < m_text.size()) {
        const CodePoint next = decode(m_text, m_at);
        if (!isLetter(next.value))
            break;
        m_at += next.bytes;
        ++m_column;
    }
    token.text = std::string(m_text.substr(start, m_at - start));
    const std::string lower = lowered(token.text);
    if (lower == "x" || lower == "ingresso") {
        token.kind = Tok::input;
        return true;
    }
    if (lower == "impossibile") {
        token.kind = Tok::impossible;
        return true;
    }
    if (lower == "uscita")
        return readOutputNumber(token);
    return fail(token.column, quoted(token.text) + " non è un nome che il modello conosce: scrivi x (l'ingresso) "
                                                   "oppure uscita 1");
}

// "uscita 1", "uscita1": the number belongs to the name.
bool Lexer::readOutputNumber(Token& token)
{
    // Looks ahead with copies of the position and column, and moves the real ones only once a
    // valid number is found. The digit must stand alone: "uscita 12" is refused, not read as
    // output 1 followed by 2.
    std::size_t look = m_at;
    int lookColumn = m_column;
    while (look < m_text.size() && (m_text[look] == ' ' || m_text[look] == '\t'))
        ++look, ++lookColumn;
    const bool numbered = look < m_text.size() && (m_text[look] == '1' || m_text[look] == '2') &&
                          (look + 1 >= m_text.size() || !isDigit(static_cast<unsigned char>(m_text[look + 1])));
    if (!numbered)
        return fail(token.column, "dopo " + quoted("uscita") + " scrivi il numero dell'uscita: " + quoted("uscita 1"));
    token.kind = m_text[look] == '1' ? Tok::output1 : Tok::output2;
    // The text is rebuilt with a single blank, so messages quote "uscita 1" however it was typed.
    token.text = std::string("uscita ") + m_text[look];
    m_at = look + 1;
    m_column = lookColumn + 1;
    return true;
}

bool Lexer::readSign(Token& token, std::size_t start, char32_t sign)
{
    token.text = std::string(m_text.substr(start, m_at - start));
    switch (sign) {
    case '+': token.kind = Tok::plus; break;
    case '-':
    // The typographic minus (U+2212) and the en dash (U+2013) count as a minus. The first is also
    // the sign used when a formula is written out, so it must stay readable here.
    case 0x2212:
    case 0x2013: token.kind = Tok::minus; break;
    case '*':
    case 0xD7:
    case 0xB7:
    case 0x22C5: token.kind = Tok::times; break;
    case '/':
    case ':':
    case 0xF7: token.kind = Tok::divide; break;
    case '(':
    case '[':
    case '{':
        token.kind = Tok::open;
        token.bracket = static_cast<char>(sign);
        break;
    case ')':
    case ']':
    case '}':
        token.kind = Tok::close;
        token.bracket = static_cast<char>(sign);
        break;
    case '|': token.kind = Tok::bar; break;
    case '=': token.kind = Tok::equals; break;
    default:
        // Control characters and undecodable bytes get a message that does not quote them, as they
        // could not be shown properly.
        if (sign == 0xFFFD || sign < 0x20)
            return fail(token.column, "qui c'è un carattere che non si può usare in una formula");
        return fail(token.column, "il segno " + quoted(token.text) + " non si può usare in una formula");
    }
    return true;
}

LexResult lex(std::string_view text) { return Lexer(text).run(); }

char closing(char open) { return open == '(' ? ')' : open == '[' ? ']' : '}'; }

}  // namespace

// A recursive descent parser with a level for each strength of binding: expression handles + and
// −, term handles × and :, unary handles a sign in front, primary a single operand. Each level
// returns the index of the node it built, or -1 on a fault. Since m_error ends the loops and makes
// run() drop the tree, a -1 left as a child in a failed parse is never followed. One parser serves
// one run, which moves the formula out.
class FormulaParser {
public:
    FormulaParser(std::vector<Token> tokens, FormulaOutput output) : m_tokens(std::move(tokens)), m_output(output) {}

    FormulaParse run()
    {
        FormulaParse parse;
        skipOwnName();
        if (!m_error) {
            if (peek().kind == Tok::end) {
                fail(peek(), "dopo " + quoted("=") + " manca la formula");
            } else {
                // The expression stops at the first token it cannot use. Anything left other than
                // the end is a fault, such as the last bracket of "(x + 1))".
                m_formula.m_root = expression(0);
                if (!m_error && peek().kind != Tok::end)
                    unexpectedAfterTerm();
            }
        }
        if (m_error) {
            parse.status = FormulaParse::Status::invalid;
            parse.error = m_error;
            return parse;
        }
        parse.status = FormulaParse::Status::valid;
        parse.formula = std::move(m_formula);
        return parse;
    }

private:
    using Kind = Formula::Node::Kind;
    // Deeper nesting than this is no formula a pupil means, and it keeps the
    // recursion short whatever is typed.
    static constexpr int kMaxDepth = 64;

    // Always has a token to return: the list ends with an end token, and take() is called only
    // after another kind has been seen.
    const Token& peek() const { return m_tokens[m_at]; }
    const Token& take() { return m_tokens[m_at++]; }

    void fail(const Token& at, std::string message)
    {
        // Only the first fault is kept, so callers returning from a failed step cannot replace the
        // message with a less exact one.
        if (!m_error)
            m_error = FormulaError{at.column, std::move(message)};
    }

    // Children are added before their parent, so a node's links point to lower indices. For "2 ×
    // (x − 1)" the nodes are 0: 2, 1: x, 2: 1, 3: sub(1, 2), 4: mul(0, 3), and 4 is the root.
    // Indices stay right when the vector grows or the formula is copied, where pointers would not.
    int add(Kind kind, int left = -1, int right = -1, std::int16_t number = 0)
    {
        Formula::Node node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        node.number = number;
        m_formula.m_nodes.push_back(node);
        return static_cast<int>(m_formula.m_nodes.size()) - 1;
    }

    // "uscita 1 =" in front of its own formula.
    void skipOwnName()
    {
        const Token& first = peek();
        // Looking one token further is within bounds, because an output name is always followed by
        // at least the end token. Without "=" after it the name is left in place, to be read as an
        // operand.
        const bool named =
            (first.kind == Tok::output1 || first.kind == Tok::output2) && m_tokens[m_at + 1].kind == Tok::equals;
        // A bare "=" at the start is also taken, as if the name of the output stood before it.
        if (first.kind == Tok::equals) {
            take();
            return;
        }
        if (!named)
            return;
        const bool own = (first.kind == Tok::output1) == (m_output == FormulaOutput::first);
        if (!own) {
            fail(first, std::string("questa è la formula dell'") +
                            (m_output == FormulaOutput::first ? "uscita 1" : "uscita 2") + ", non dell'" + first.text);
            return;
        }
        m_at += 2;
    }

    int expression(int depth)
    {
        // The loop folds to the left, so 10 − 3 − 2 becomes (10 − 3) − 2 = 5. Calling itself for
        // the right side would give 10 − (3 − 2) = 9.
        int left = term(depth);
        while (!m_error && (peek().kind == Tok::plus || peek().kind == Tok::minus)) {
            const Kind kind = take().kind == Tok::plus ? Kind::add : Kind::sub;
            const int right = term(depth);
            left = add(kind, left, right);
        }
        return left;
    }

    int term(int depth)
    {
        // × and : share one level and also fold to the left. The order changes the result because
        // each division rounds down: 7 : 2 × 2 is 3 × 2 = 6, while 7 : (2 × 2) is 1.
        int left = unary(depth);
        while (!m_error && (peek().kind == Tok::times || peek().kind == Tok::divide)) {
            const Kind kind = take().kind == Tok::times ? Kind::mul : Kind::div;
            const int right = unary(depth);
            left = add(kind, left, right);
        }
        return left;
    }

    int unary(int depth)
    {
        // Every nested sign, bracket or distance comes through here with a greater depth, so this
        // single check limits the whole recursion.
        if (depth > kMaxDepth) {
            fail(peek(), "troppe parentesi o segni uno dentro l'altro");
            return -1;
        }
        // The sign takes only the operand after it, so −x × 2 is (−x) × 2. A plus in front is
        // dropped without a node, which makes +x and x the same formula.
        if (peek().kind == Tok::minus) {
            take();
            return add(Kind::negate, unary(depth + 1));
        }
        if (peek().kind == Tok::plus) {
            take();
            return unary(depth + 1);
        }
        const int node = primary(depth);
        if (!m_error)
            checkNoGap();
        return node;
    }

    // Two terms side by side, as in "3x" or "2(x+1)": the machine multiplies
    // only when told to.
    void checkNoGap()
    {
        // A bar is not in this list because after a term it may be the closing one, as in |x|. A
        // closing bracket or another sign is left to the callers, which know what they expect.
        const Tok next = peek().kind;
        if (next == Tok::number || next == Tok::input || next == Tok::output1 || next == Tok::output2 ||
            next == Tok::impossible || next == Tok::open)
            fail(peek(), "prima di " + quoted(peek().text) + " manca un segno: + − × oppure :");
    }

    void unexpectedAfterTerm()
    {
        const Token& t = peek();
        if (t.kind == Tok::close)
            fail(t, "la parentesi " + quoted(t.text) + " chiude una parentesi che non è mai stata aperta");
        else if (t.kind == Tok::equals)
            fail(t, "il segno " + quoted("=") + " va solo dopo il nome dell'uscita, all'inizio");
        else if (t.kind == Tok::bar)
            fail(t, "la sbarra " + quoted("|") + " chiude una distanza che non è mai stata aperta");
        else
            fail(t, "prima di " + quoted(t.text) + " manca un segno: + − × oppure :");
    }

    int primary(int depth)
    {
        const Token& t = peek();
        switch (t.kind) {
        // The cast loses nothing, as the lexer refuses numbers above 32767 and a minus is a node
        // of its own.
        case Tok::number: take(); return add(Kind::number, -1, -1, static_cast<std::int16_t>(t.number));
        case Tok::input: take(); return add(Kind::input);
        case Tok::impossible: take(); return add(Kind::impossible);
        case Tok::output1: return firstOutput();
        case Tok::output2: fail(t, "il modello non può usare l'uscita 2: la calcola proprio questa formula"); return -1;
        case Tok::open: return bracketed(depth);
        case Tok::bar: return distance(depth);
        case Tok::end: missingTerm(); return -1;
        case Tok::close: fail(t, "qui ci vuole un numero, x o una parentesi aperta, non " + quoted(t.text)); return -1;
        case Tok::equals:
            fail(t, "il segno " + quoted("=") + " va solo dopo il nome dell'uscita, all'inizio");
            return -1;
        case Tok::plus:
        case Tok::minus:
        case Tok::times:
        case Tok::divide: fail(t, "prima di " + quoted(t.text) + " manca un numero, x o una parentesi"); return -1;
        }
        return -1;
    }

    // "uscita 1", which only output 2's formula may read; where it is first
    // read is kept, for the message when output 1 has no formula to read.
    int firstOutput()
    {
        const Token& t = peek();
        if (m_output == FormulaOutput::first) {
            fail(t, "la formula dell'uscita 1 non può usare l'uscita 1 stessa");
            return -1;
        }
        take();
        // The column is set before the flag, so in "uscita 1 × uscita 1" it stays that of the
        // first. The flag also changes how the whole formula is computed: see evaluateNode.
        if (!m_formula.m_readsOutput1)
            m_formula.m_output1Column = t.column;
        m_formula.m_readsOutput1 = true;
        return add(Kind::output1);
    }

    // A formula in brackets, closed by the bracket of its own kind.
    int bracketed(int depth)
    {
        // Brackets leave no node, since the shape of the tree already holds the grouping. Formulas
        // that differ only in needless brackets or in the kind of bracket therefore have the same
        // canonical text.
        const Token open = take();
        if (peek().kind == Tok::close) {
            fail(peek(), "tra le parentesi manca la formula");
            return -1;
        }
        const int inner = expression(depth + 1);
        if (m_error)
            return -1;
        const Token& shut = peek();
        if (shut.kind == Tok::close && shut.bracket == closing(open.bracket)) {
            take();
            return inner;
        }
        if (shut.kind == Tok::close)
            fail(shut, "la parentesi " + quoted(shut.text) + " non chiude la " + quoted(open.text) +
                           " aperta al carattere " + std::to_string(open.column) + ": ci vuole " +
                           quoted(std::string(1, closing(open.bracket))));
        else if (shut.kind == Tok::end)
            fail(shut, "manca la parentesi " + quoted(std::string(1, closing(open.bracket))) + " che chiude la " +
                           quoted(open.text) + " aperta al carattere " + std::to_string(open.column));
        else
            unexpectedAfterTerm();
        return -1;
    }

    // A distance from zero, |formula|.
    int distance(int depth)
    {
        const Token open = take();
        // The opening and closing bar are the same sign, so only the place tells them apart: where
        // an operand is expected a bar opens, after an operand it closes. A second bar directly
        // after the first is taken as closing, so a distance that begins with a distance has to be
        // typed with brackets or a plus between them.
        if (peek().kind == Tok::bar) {
            fail(peek(), "tra le sbarre manca la formula");
            return -1;
        }
        const int inner = expression(depth + 1);
        if (m_error)
            return -1;
        if (peek().kind == Tok::bar) {
            take();
            return add(Kind::distance, inner);
        }
        if (peek().kind == Tok::end)
            fail(peek(), "manca la sbarra " + quoted("|") + " che chiude quella aperta al carattere " +
                             std::to_string(open.column));
        else
            unexpectedAfterTerm();
        return -1;
    }

    // The formula ends where a term should stand.
    void missingTerm()
    {
        if (m_at == 0)
            fail(peek(), "manca la formula");
        else
            fail(peek(), "la formula finisce troppo presto: dopo " + quoted(m_tokens[m_at - 1].text) +
                             " manca un numero, x o una parentesi");
    }

    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    FormulaOutput m_output;
    Formula m_formula;
    std::optional<FormulaError> m_error;
};

namespace {

// A text of blanks only gives the status empty with no error, which is different from an invalid
// formula. Otherwise the text is read into tokens, counted and parsed, and a fault in one step
// keeps the next from running.
FormulaParse parseWithinLimits(std::string_view text, FormulaOutput output)
{
    bool blank = true;
    for (std::size_t at = 0; at < text.size() && blank;) {
        const CodePoint c = decode(text, at);
        blank = isBlank(c.value);
        at += c.bytes;
    }
    if (blank)
        return {};
    FormulaParse parse;
    parse.status = FormulaParse::Status::invalid;
    LexResult lexed = lex(text);
    if (lexed.error) {
        parse.error = lexed.error;
        return parse;
    }
    // The end token is not counted. With 121 tokens typed, index 120 is the first one too many,
    // and the error points at it. An "uscita 1 =" in front counts as two.
    if (lexed.tokens.size() - 1 > kMaxFormulaTokens) {
        parse.error = FormulaError{lexed.tokens[kMaxFormulaTokens].column, tooLong()};
        return parse;
    }
    return FormulaParser(std::move(lexed.tokens), output).run();
}

}  // namespace

FormulaParse parseFormula(std::string_view text, FormulaOutput output)
{
    FormulaParse parse = parseWithinLimits(text, output);
    // The formula written out again can need brackets the typed one did
    // without (a distance that begins with a distance, ||x| − 1| written
    // |(|x| − 1)|), and so go past the length or the nesting taken. Such a
    // formula is refused as too long where it was typed, so that every
    // formula taken is also taken back as written out.
    if (parse.formula && !parseWithinLimits(parse.formula->canonical(), output).formula) {
        // Counted with decode so that the error column is in characters, like the others. It
        // points at the last character typed.
        int characters = 0;
        for (std::size_t at = 0; at < text.size(); at += decode(text, at).bytes)
            ++characters;
        parse = {};
        parse.status = FormulaParse::Status::invalid;
        parse.error = FormulaError{std::max(characters, 1), tooLong()};
    }
    return parse;
}

// Only the final result must not be negative; steps on the way may be. With x = 2, x − 5 alone is
// "impossibile", but x − 5 + 10 goes through −3 and gives 7. A formula without nodes has no value.
ModelValue Formula::evaluate(int input, ModelValue output1) const
{
    if (m_root < 0)
        return std::nullopt;
    const ModelValue value = evaluateNode(m_root, input, output1);
    // The machine shows no number below zero: where the pupil's model goes
    // below zero, the display says "impossibile".
    if (value && *value < 0)
        return std::nullopt;
    return value;
}

namespace {

// 2^53: past it a cascade's double no longer holds every whole number.
constexpr long long kLargestCascade = 9007199254740992LL;

ModelValue inCascadeRange(long long value)
{
    // Both limits are excluded, so the largest value passed is 9007199254740991.
    return value > -kLargestCascade && value < kLargestCascade ? ModelValue(value) : std::nullopt;
}

}  // namespace

ModelValue Formula::evaluateNode(int index, int input, const ModelValue& output1) const
{
    // Read from output 1, output 2 is a cascade, held to the cascade's range
    // instead of 16 bits.
    const auto inRange = [this](long long value) -> ModelValue {
        // The choice is made for the whole formula, not for each node. In "uscita 1 + 300 × 300"
        // the product 90000 is allowed although that part does not read output 1, while 300 × 300
        // in a formula without output 1 is out of range.
        if (m_readsOutput1)
            return inCascadeRange(value);
        return checked16(value);
    };
    const Node& node = m_nodes[static_cast<std::size_t>(index)];
    switch (node.kind) {
    case Node::Kind::number: return node.number;
    case Node::Kind::input: return inRange(input);
    // Without a value for output 1 the node is "impossibile", and so is everything computed from
    // it.
    case Node::Kind::output1: return output1;
    case Node::Kind::impossible: return std::nullopt;
    case Node::Kind::negate:
    case Node::Kind::distance: {
        const ModelValue a = evaluateNode(node.left, input, output1);
        if (!a)
            return std::nullopt;
        const long long v = *a;
        return inRange(node.kind == Node::Kind::negate ? -v : std::llabs(v));
    }
    case Node::Kind::add:
    case Node::Kind::sub:
    case Node::Kind::mul:
    case Node::Kind::div: {
        const ModelValue a = evaluateNode(node.left, input, output1);
        const ModelValue b = evaluateNode(node.right, input, output1);
        // A missing operand settles the result before any arithmetic, so even 0 × impossibile is
        // impossibile.
        if (!a || !b)
            return std::nullopt;
        // Both lie within 2^53, so only a product can pass 64 bits.
        const long long l = *a, r = *b;
        long long product = 0;
        switch (node.kind) {
        case Node::Kind::add: return inRange(l + r);
        case Node::Kind::sub: return inRange(l - r);
        case Node::Kind::mul: return __builtin_mul_overflow(l, r, &product) ? std::nullopt : inRange(product);
        default:
            if (!m_readsOutput1)
                return floorQuotient(l, r);
            if (r == 0)
                return std::nullopt;
            // C++ division cuts towards zero, so 1 is taken off when there is a remainder and the
            // signs differ. −7 : 2 gives −3 with remainder −1, hence −4; 7 : 2 stays 3, and −6 : 2
            // stays −3 because nothing is left over.
            return inRange(l / r - ((l % r != 0 && (l < 0) != (r < 0)) ? 1 : 0));
        }
    }
    }
    return std::nullopt;
}

namespace {

// Must follow the levels of the parser, since printNode decides on brackets from these numbers.
// The default covers operands and distances, which never need brackets around them.
int precedence(Formula::Node::Kind kind)
{
    using K = Formula::Node::Kind;
    switch (kind) {
    case K::add:
    case K::sub: return 1;
    case K::mul:
    case K::div: return 2;
    case K::negate: return 3;
    default: return 4;
    }
}

}  // namespace

std::string Formula::printNode(int index) const
{
    const Node& node = m_nodes[static_cast<std::size_t>(index)];
    using K = Node::Kind;
    switch (node.kind) {
    case K::number: return std::to_string(node.number);
    case K::input: return "x";
    case K::output1: return "uscita 1";
    case K::impossible: return std::string(kImpossible);
    case K::distance: {
        // A distance that opens with another would be written "||", which
        // reads as a distance of nothing: brackets keep the two bars apart.
        const std::string text = printNode(node.left);
        // Only the first character matters. A bar further on, as in |2 × |x||, follows a sign and
        // so is read as opening.
        return text.front() == '|' ? "|(" + text + ")|" : "|" + text + "|";
    }
    case K::negate: {
        const Node& inner = m_nodes[static_cast<std::size_t>(node.left)];
        const std::string text = printNode(node.left);
        // Only sums, differences, products and quotients are bracketed here. Without brackets −(x
        // × 2) would be read back as (−x) × 2, a different tree.
        return precedence(inner.kind) < precedence(K::negate) ? "−(" + text + ")" : "−" + text;
    }
    default: break;
    }
    const int own = precedence(node.kind);
    const Node& left = m_nodes[static_cast<std::size_t>(node.left)];
    const Node& right = m_nodes[static_cast<std::size_t>(node.right)];
    std::string l = printNode(node.left);
    std::string r = printNode(node.right);
    // The left side needs brackets only when it binds more weakly, because the parser folds to the
    // left: (x − 1) − 2 is written x − 1 − 2, but (x − 1) × 2 keeps its brackets.
    if (precedence(left.kind) < own)
        l = "(" + l + ")";
    // a − (b + c) and a : (b × c) need their brackets; a + (b + c) would
    // not, but keeping them keeps the order the pupil chose.
    if (precedence(right.kind) <= own)
        r = "(" + r + ")";
    const char* sign = node.kind == K::add ? " + " : node.kind == K::sub ? " − " : node.kind == K::mul ? " × " : " : ";
    return l + sign + r;
}

std::string Formula::canonical() const { return m_root < 0 ? std::string() : printNode(m_root); }

}  // namespace rz47
