#include "common/NewickTokens.h"

#include "common/Text.h"

namespace tessaly {

NewickTokenizer::NewickTokenizer(std::string_view text, bool bracketsAreComments)
    : text_(text), bracketsAreComments_(bracketsAreComments)
{
}

void NewickTokenizer::advance()
{
    if (text_[at_] == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    ++at_;
}

NewickToken NewickTokenizer::next()
{
    while (at_ < text_.size() && isBlank(text_[at_]))
        advance();
    NewickToken token;
    token.offset = at_;
    token.line = line_;
    token.column = column_;
    if (at_ == text_.size())
        return token;
    const std::size_t start = at_;
    switch (text_[at_]) {
    case '(': token.kind = NewickToken::Open; break;
    case ')': token.kind = NewickToken::Close; break;
    case ',': token.kind = NewickToken::Comma; break;
    case ':': token.kind = NewickToken::Colon; break;
    case ';': token.kind = NewickToken::Semicolon; break;
    default:
        if (bracketsAreComments_ && text_[at_] == '[') {
            token.kind = NewickToken::Comment;
            while (at_ < text_.size() && text_[at_] != ']')
                advance();
            if (at_ < text_.size())
                advance();
        } else {
            token.kind = NewickToken::Word;
            auto inWord = [this](char c) {
                return !isBlank(c) && c != '(' && c != ')' && c != ',' && c != ':' && c != ';' &&
                       !(bracketsAreComments_ && c == '[');
            };
            while (at_ < text_.size() && inWord(text_[at_]))
                advance();
        }
        token.text = text_.substr(start, at_ - start);
        return token;
    }
    advance();
    token.text = text_.substr(start, 1);
    return token;
}

TreeCount countTrees(std::string_view text, TreeCount before)
{
    NewickTokenizer tokens(text, false);
    for (NewickToken token = tokens.next(); token.kind != NewickToken::End; token = tokens.next()) {
        if (token.kind == NewickToken::Semicolon) {
            ++before.ended;
            before.unended = false;
        } else {
            before.unended = true;
        }
    }
    return before;
}

} // namespace tessaly
