// Finds the seams that header text declares: every function pointer that
// lives outside a function (a global, a struct's member, a static member),
// whatever its return type (several words, a pointer, a struct, a function
// pointer itself), on one line or several, written out or through an alias
// (`typedef`, `using`, a function type's alias with a `*`), in any order of
// the headers. Each comes back by the full name code writes it by: "name"
// ("ns::name" inside a namespace) for a global, "object.member" for a
// member of a struct through the object that a header declares of it
// ("object->member" through a pointer, "outer.inner.member" nested, its
// bases' members included), "Type::member" for a static member and for a
// member of a struct that no declared object holds, so that one shows too.
//
// It reads declarations, not expressions: comments, strings and the
// preprocessor's lines are passed over, a function's parameters and body
// are no seam, and neither is an initializer. When unsure it reports a
// name: a seam missed would pass the check unseen, a name too many fails it
// where a person looks.
#pragma once
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace seamscan {

// Comments, strings, characters and preprocessor lines dropped; the rest
// in identifiers, numbers and punctuation ("::" and "->" as one). A string
// leaves the token "\"\"", so `extern "C"` still reads as a linkage.
inline std::vector<std::string> tokens(const std::string &text) {
    std::vector<std::string> out;
    const size_t n = text.size();
    size_t i = 0;
    bool linestart = true;
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            linestart = true;
            i++;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        if (c == '#' && linestart) {
            while (i < n && text[i] != '\n') i += text[i] == '\\' && i + 1 < n ? 2 : 1;
            continue;
        }
        linestart = false;
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') i++;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (c == 'R' && i + 1 < n && text[i + 1] == '"') {
            size_t open = text.find('(', i + 2);
            std::string close = ")" + text.substr(i + 2, open == std::string::npos ? 0 : open - i - 2) + "\"";
            size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
            i = end == std::string::npos ? n : end + close.size();
            out.push_back("\"\"");
            continue;
        }
        if (c == '"' || c == '\'') {
            for (i++; i < n && text[i] != c; i++)
                if (text[i] == '\\') i++;
            i++;
            out.push_back("\"\"");
            continue;
        }
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < n &&
                   (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' ||
                    (std::isdigit(static_cast<unsigned char>(text[start])) && (text[i] == '.' || text[i] == '\''))))
                i++;
            out.push_back(text.substr(start, i - start));
            continue;
        }
        if ((c == ':' || c == '-') && i + 1 < n && text[i + 1] == (c == ':' ? ':' : '>')) {
            out.push_back(text.substr(i, 2));
            i += 2;
            continue;
        }
        out.push_back(std::string(1, c));
        i++;
    }
    return out;
}

inline bool isname(const std::string &t) {
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

inline bool isspecifier(const std::string &t) {
    static const std::set<std::string> words = {"extern",   "static",  "inline",       "constexpr", "const",
                                                "volatile", "mutable", "thread_local", "\"\"",      "struct",
                                                "class",    "union",   "enum",         "typename",  "register"};
    return words.count(t) != 0;
}

// The words of the built-in types: a declaration that starts with one
// declares no object of a struct and nothing through an alias.
inline bool isbuiltin(const std::string &t) {
    static const std::set<std::string> words = {"void",  "bool",   "char",   "int",      "short", "long",
                                                "float", "double", "signed", "unsigned", "auto",  "wchar_t"};
    return words.count(t) != 0;
}

// The parentheses a declaration's reading passes over whole.
inline bool opaqueparens(const std::string &before) {
    return before == "decltype" || before == "sizeof" || before == "alignas" || before == "noexcept" ||
           before == "__attribute__" || before == "alignof" || before == "static_assert";
}

// The end of a balanced group that starts at i (its closing token's index).
inline size_t closing(const std::vector<std::string> &s, size_t i) {
    int depth = 0;
    for (; i < s.size(); i++) {
        if (s[i] == "(" || s[i] == "[" || s[i] == "{") depth++;
        if ((s[i] == ")" || s[i] == "]" || s[i] == "}") && --depth == 0) return i;
    }
    return s.size();
}

// One declaration or definition as read: its tokens (a block's inside
// left out) and where it stands.
struct Statement {
    std::vector<std::string> tokens;
    std::string space;   // the enclosing namespaces, "a::b::"
    std::string record;  // the struct it is a member of; empty outside one
};

struct Record {
    std::string name;  // with the structs and namespaces around it
    std::vector<std::string> bases;
};

struct Reading {
    std::vector<Statement> statements;
    std::map<std::string, Record> records;  // by the last name of each, as code writes it
    int anonymous = 0;
};

// Where a brace of the text stands.
struct Scope {
    enum Kind { space, record, linkage } kind;
    std::string name;    // the namespace's or the struct's
    bool alias = false;  // a struct in a typedef: what follows its end are names of its type
};

// The struct a statement that opens a block declares: its name (made up
// for one without), or empty when the block is not a struct's.
inline std::string recordopened(const std::vector<std::string> &s, Reading &r, std::vector<std::string> *bases) {
    int angle = 0;
    size_t at = s.size();
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == "(" && i > 0 && opaqueparens(s[i - 1])) {
            i = closing(s, i);
            continue;
        }
        if (s[i] == "<") angle++;
        if (s[i] == ">") angle--;
        if (s[i] == "(" || s[i] == "=" || s[i] == "enum") return "";  // a body, an initializer, an enumeration
        if (angle == 0 && (s[i] == "struct" || s[i] == "class" || s[i] == "union")) at = i;
    }
    if (at == s.size()) return "";
    size_t i = at + 1;
    while (i < s.size() && (s[i] == "alignas" || s[i] == "__attribute__")) {
        int depth = 0;
        for (i++; i < s.size(); i++) {
            if (s[i] == "(") depth++;
            if (s[i] == ")" && --depth == 0) break;
        }
        i++;
    }
    std::string name;
    while (i < s.size() && (isname(s[i]) || s[i] == "::") && s[i] != "final") name = s[i] == "::" ? name : s[i], i++;
    if (name.empty()) name = "(anonymous struct " + std::to_string(++r.anonymous) + ")";
    // Bases: the last name of each, template arguments passed over.
    angle = 0;
    std::string last;
    for (; i < s.size(); i++) {
        if (s[i] == "<") angle++;
        if (s[i] == ">") angle--;
        if (angle == 0 && s[i] == ",") bases->push_back(last), last.clear();
        if (angle == 0 && isname(s[i]) && s[i] != "public" && s[i] != "private" && s[i] != "protected" &&
            s[i] != "virtual" && s[i] != "final")
            last = s[i];
    }
    if (!last.empty()) bases->push_back(last);
    return name;
}

// Reads one text into statements and structs.
inline void read(const std::string &text, Reading &r) {
    const std::vector<std::string> t = tokens(text);
    std::vector<Scope> scopes;
    std::vector<std::string> statement;
    auto where = [&scopes](std::string *space, std::string *record) {
        space->clear();
        record->clear();
        std::string path;
        for (const Scope &s : scopes) {
            if (s.kind == Scope::linkage) continue;
            path += s.name.empty() ? "" : s.name + "::";
            if (s.kind == Scope::space) *space = path;
            if (s.kind == Scope::record) *record = path.substr(0, path.size() - 2);
        }
    };
    auto finish = [&] {
        // Access labels declare nothing.
        size_t from = 0;
        while (from + 1 < statement.size() &&
               (statement[from] == "public" || statement[from] == "private" || statement[from] == "protected") &&
               statement[from + 1] == ":")
            from += 2;
        if (from < statement.size()) {
            Statement s;
            s.tokens.assign(statement.begin() + long(from), statement.end());
            where(&s.space, &s.record);
            r.statements.push_back(s);
        }
        statement.clear();
    };
    for (size_t i = 0; i < t.size(); i++) {
        const std::string &k = t[i];
        if (k == ";") {
            finish();
            continue;
        }
        if (k == "}") {
            // A struct's end: what follows declares objects of it.
            if (!scopes.empty() && scopes.back().kind == Scope::record) {
                const std::string name = scopes.back().name;
                const bool alias = scopes.back().alias;
                finish();
                scopes.pop_back();
                if (alias) statement.push_back("typedef");
                statement.push_back("struct");
                statement.push_back(name);
                continue;
            }
            finish();
            if (!scopes.empty()) scopes.pop_back();
            continue;
        }
        if (k != "{") {
            statement.push_back(k);
            continue;
        }
        size_t space = 0;
        while (space < statement.size() && statement[space] == "inline") space++;
        if (space < statement.size() && statement[space] == "namespace") {
            std::string name;
            for (size_t j = space + 1; j < statement.size(); j++) name += statement[j];
            scopes.push_back({Scope::space, name});
            statement.clear();
            continue;
        }
        if (statement.size() == 2 && statement[0] == "extern" && statement[1] == "\"\"") {
            scopes.push_back({Scope::linkage, ""});
            statement.clear();
            continue;
        }
        std::vector<std::string> bases;
        std::string name = recordopened(statement, r, &bases);
        if (!name.empty()) {
            std::string space, record;
            where(&space, &record);
            std::string full = (record.empty() ? space : record + "::") + name;
            Record &rec = r.records[name];
            rec.name = full;
            for (const std::string &b : bases) rec.bases.push_back(b);
            // The head ("struct Name : Base") declares nothing else; its
            // members are statements of their own.
            scopes.push_back({Scope::record, name, !statement.empty() && statement[0] == "typedef"});
            statement.clear();
            continue;
        }
        // A function's body, an enumeration's or an initializer's braces: the
        // inside is no declaration of this scope.
        int depth = 0;
        for (; i < t.size(); i++) {
            if (t[i] == "{") depth++;
            if (t[i] == "}" && --depth == 0) break;
        }
        // An initializer or an enumeration goes on to its ';'; a body ends
        // the definition there.
        if (i + 1 < t.size() && (t[i + 1] == ";" || t[i + 1] == ",")) continue;
        finish();
    }
    finish();
}

// How a name declared through an alias is used: a function pointer, a
// function's type (a pointer to it is one), or a struct.
struct Alias {
    enum Kind { pointer, function, record } kind;
    std::string target;  // the struct's name, for a record
};

// Whether the '(' at i opens a declarator's group, "(*x)" or "(&x)" or a
// group of groups, rather than a parameter list or an expression.
inline bool opensgroup(const std::vector<std::string> &s, size_t i) {
    if (i + 1 >= s.size()) return false;
    const std::string &next = s[i + 1];
    if (next == "*" || next == "&" || next == "(") return true;
    // A member's pointer: (Type::*x)
    return isname(next) && i + 3 < s.size() && s[i + 2] == "::" && s[i + 3] == "*";
}

// The names a statement declares as function pointers written out: each
// "(*name)(" whose enclosing parentheses are all declarator groups, before
// any initializer.
inline std::vector<std::string> pointerdeclarators(const std::vector<std::string> &s) {
    std::vector<std::string> names;
    std::vector<bool> groups;  // the open parentheses: each a group or not
    int brackets = 0;
    for (size_t i = 0; i < s.size(); i++) {
        const std::string &k = s[i];
        if (k == "(" && i > 0 && opaqueparens(s[i - 1])) {
            i = closing(s, i);
            continue;
        }
        if (k == "=" && groups.empty() && brackets == 0) {
            // The initializer, up to the next declarator.
            int depth = 0, angle = 0;
            for (i++; i < s.size(); i++) {
                if (s[i] == "(" || s[i] == "[" || s[i] == "{") depth++;
                if (s[i] == ")" || s[i] == "]" || s[i] == "}") depth--;
                if (s[i] == "<") angle++;
                if (s[i] == ">" && angle > 0) angle--;
                if (depth == 0 && angle == 0 && s[i] == ",") break;
            }
            continue;
        }
        if (k == "[") brackets++;
        if (k == "]") brackets--;
        if (k == ")") {
            if (!groups.empty()) groups.pop_back();
            continue;
        }
        if (k != "(") continue;
        bool outer = true;
        for (bool g : groups) outer = outer && g;
        // "(" "*" [cv] name [arrays] ")" "(" , or "(" Type "::" "*" name ")" "("
        size_t j = i + 1;
        if (j + 2 < s.size() && isname(s[j]) && s[j + 1] == "::" && s[j + 2] == "*") j += 2;
        if (outer && j < s.size() && s[j] == "*") {
            j++;
            while (j < s.size() && (s[j] == "const" || s[j] == "volatile")) j++;
            if (j < s.size() && isname(s[j]) && !isspecifier(s[j])) {
                size_t name = j++;
                while (j < s.size() && s[j] == "[") j = closing(s, j) + 1;
                if (j + 1 < s.size() && s[j] == ")" && s[j + 1] == "(") names.push_back(s[name]);
            }
        }
        groups.push_back(opensgroup(s, i));
    }
    return names;
}

// A plain declaration "[specifiers] Type [ptr] name[, [ptr] name ...]": its
// type's last name, and each declarator's name with its pointer and
// reference marks. Empty when the statement is not one (a built-in type, a
// function).
struct Declarators {
    std::string type;
    struct One {
        std::string name;
        bool pointer, reference;
    };
    std::vector<One> names;
};

inline Declarators declarators(const std::vector<std::string> &s, size_t i) {
    Declarators d;
    while (i < s.size() && isspecifier(s[i])) i++;
    if (i < s.size() && s[i] == "::") i++;
    if (i >= s.size() || !isname(s[i]) || isbuiltin(s[i])) {
        // The only type without a name token: a struct of the text's own.
        if (i >= s.size() || s[i].rfind("(anonymous", 0) != 0) return d;
    }
    d.type = s[i++];
    while (i + 1 < s.size() && s[i] == "::") d.type = s[i + 1], i += 2;
    if (i < s.size() && s[i] == "<") {
        int angle = 0;
        for (; i < s.size(); i++) {
            if (s[i] == "<") angle++;
            if (s[i] == ">" && --angle == 0) break;
        }
        i++;
    }
    while (i < s.size()) {
        Declarators::One one{"", false, false};
        while (i < s.size() && (s[i] == "*" || s[i] == "&" || s[i] == "const" || s[i] == "volatile")) {
            one.pointer = one.pointer || s[i] == "*";
            one.reference = one.reference || s[i] == "&";
            i++;
        }
        if (i >= s.size() || !isname(s[i])) break;
        one.name = s[i++];
        while (i < s.size() && s[i] == "[") i = closing(s, i) + 1;
        // A function, not an object.
        if (i < s.size() && s[i] == "(") break;
        d.names.push_back(one);
        // Past the initializer or the bit-field, to the next declarator.
        int depth = 0, angle = 0;
        for (; i < s.size(); i++) {
            if (s[i] == "(" || s[i] == "[" || s[i] == "{") depth++;
            if (s[i] == ")" || s[i] == "]" || s[i] == "}") depth--;
            if (s[i] == "<") angle++;
            if (s[i] == ">" && angle > 0) angle--;
            if (depth == 0 && angle == 0 && s[i] == ",") break;
        }
        i++;
    }
    return d;
}

// The aliases the statements declare, resolved through each other in any order.
inline std::map<std::string, Alias> aliases(const Reading &r) {
    std::map<std::string, Alias> found;
    for (int pass = 0; pass < 8; pass++) {
        size_t before = found.size();
        for (const Statement &st : r.statements) {
            const std::vector<std::string> &s = st.tokens;
            if (s.empty()) continue;
            if (s[0] == "using" && s.size() > 3 && isname(s[1]) && s[2] == "=") {
                std::vector<std::string> rhs(s.begin() + 3, s.end());
                bool pointer = false, function = false, star = false;
                int angle = 0;
                for (size_t i = 0; i < rhs.size(); i++) {
                    if (rhs[i] == "<") angle++;
                    if (rhs[i] == ">") angle--;
                    if (angle == 0 && rhs[i] == "(" && i + 1 < rhs.size() && rhs[i + 1] == "*") pointer = true;
                    if (angle == 0 && rhs[i] == "(") function = true;
                    if (angle == 0 && rhs[i] == "*") star = true;
                }
                if (pointer) {
                    found[s[1]] = {Alias::pointer, ""};
                    continue;
                }
                if (function) {
                    found[s[1]] = {Alias::function, ""};
                    continue;
                }
                Declarators d = declarators(rhs, 0);
                std::string type = d.type;
                if (type == "function") {  // std::function<...>: called as a pointer is
                    found[s[1]] = {Alias::pointer, ""};
                    continue;
                }
                if (type.empty()) {
                    size_t i = 0;
                    while (i < rhs.size() && isspecifier(rhs[i])) i++;
                    if (i < rhs.size()) type = rhs[i];
                    for (size_t j = i; j + 1 < rhs.size() && rhs[j] == "::"; j += 2) type = rhs[j + 1];
                }
                auto a = found.find(type);
                if (a != found.end()) {
                    Alias derived = a->second;
                    if (derived.kind == Alias::function && star) derived.kind = Alias::pointer;
                    found[s[1]] = derived;
                } else if (r.records.count(type)) {
                    found[s[1]] = {Alias::record, type};
                }
                continue;
            }
            if (s[0] != "typedef") continue;
            std::vector<std::string> rest(s.begin() + 1, s.end());
            for (const std::string &name : pointerdeclarators(rest)) found[name] = {Alias::pointer, ""};
            // "typedef R Name(params)": a function's type.
            Declarators d = declarators(rest, 0);
            size_t i = 0;
            while (i < rest.size() && isspecifier(rest[i])) i++;
            for (; i + 1 < rest.size(); i++)
                if (isname(rest[i]) && !isbuiltin(rest[i]) && !isspecifier(rest[i]) && rest[i + 1] == "(" &&
                    (i == 0 || rest[i - 1] != "(") && (i + 2 >= rest.size() || rest[i + 2] != "*"))
                    if (!found.count(rest[i]) && i > 0) {
                        found[rest[i]] = {Alias::function, ""};
                        break;
                    }
            if (d.type.empty()) continue;
            for (const Declarators::One &one : d.names) {
                auto a = found.find(d.type);
                if (a != found.end() && a->first != one.name) {
                    Alias derived = a->second;
                    if (derived.kind == Alias::function && one.pointer) derived.kind = Alias::pointer;
                    found[one.name] = derived;
                } else if (r.records.count(d.type)) {
                    found[one.name] = {Alias::record, d.type};
                }
            }
        }
        if (found.size() == before && pass > 0) break;
    }
    return found;
}

// What the statements of a struct (or of the namespaces, under "") hold:
// its function pointers and its objects of other structs.
struct Holdings {
    struct Seam {
        std::string name;
        bool isstatic;
    };
    struct Object {
        std::string name, type;
        bool pointer;
    };
    std::vector<Seam> seams;
    std::vector<Object> objects;
};

inline std::map<std::string, Holdings> holdings(const Reading &r, const std::map<std::string, Alias> &alias) {
    std::map<std::string, Holdings> held;
    auto recordnamed = [&](const std::string &type) -> std::string {
        auto a = alias.find(type);
        if (a != alias.end() && a->second.kind == Alias::record) return a->second.target;
        return r.records.count(type) ? type : "";
    };
    for (const Statement &st : r.statements) {
        const std::vector<std::string> &s = st.tokens;
        if (s.empty() || s[0] == "typedef" || s[0] == "using" || s[0] == "friend" || s[0] == "template" ||
            s[0] == "static_assert" || s[0] == "namespace")
            continue;
        // Where the struct of a member stands: by the name code writes.
        std::string owner = st.record;
        size_t colons = owner.rfind("::");
        if (colons != std::string::npos) owner = owner.substr(colons + 2);
        Holdings &h = held[owner];
        bool isstatic = false;
        for (const std::string &k : s) isstatic = isstatic || k == "static";
        const std::string space = st.record.empty() ? st.space : "";
        for (const std::string &name : pointerdeclarators(s)) h.seams.push_back({space + name, isstatic});
        Declarators d = declarators(s, 0);
        if (d.type.empty()) continue;
        auto a = alias.find(d.type);
        std::string record = recordnamed(d.type);
        for (const Declarators::One &one : d.names) {
            if (d.type == "function" && !one.reference)  // std::function<...>
                h.seams.push_back({space + one.name, isstatic});
            else if (a != alias.end() && a->second.kind == Alias::pointer && !one.reference)
                h.seams.push_back({space + one.name, isstatic});
            else if (a != alias.end() && a->second.kind == Alias::function && one.pointer && !one.reference)
                h.seams.push_back({space + one.name, isstatic});
            else if (!record.empty())
                h.objects.push_back({space + one.name, record, one.pointer});
        }
    }
    return held;
}

// Every seam that the texts declare, by its full name.
inline std::set<std::string> seams(const std::vector<std::string> &texts) {
    Reading r;
    for (const std::string &t : texts) read(t, r);
    const std::map<std::string, Alias> alias = aliases(r);
    const std::map<std::string, Holdings> held = holdings(r, alias);
    std::set<std::string> names;
    std::set<std::string> reached;
    // A struct's seams through an object of it, its bases' and its
    // members' objects' included. A struct that holds its own kind (a
    // list's next) is followed once along each path.
    std::vector<std::string> path;
    std::function<void(const std::string &, const std::string &)> through = [&](const std::string &record,
                                                                                const std::string &prefix) {
        for (const std::string &p : path)
            if (p == record) return;
        path.push_back(record);
        reached.insert(record);
        auto rec = r.records.find(record);
        if (rec != r.records.end())
            for (const std::string &base : rec->second.bases) through(base, prefix);
        auto h = held.find(record);
        if (h != held.end()) {
            for (const Holdings::Seam &s : h->second.seams)
                if (!s.isstatic) names.insert(prefix + s.name);
            for (const Holdings::Object &o : h->second.objects)
                through(o.type, prefix + o.name + (o.pointer ? "->" : "."));
        }
        path.pop_back();
    };
    auto top = held.find("");
    if (top != held.end()) {
        for (const Holdings::Seam &s : top->second.seams) names.insert(s.name);
        for (const Holdings::Object &o : top->second.objects) through(o.type, o.name + (o.pointer ? "->" : "."));
    }
    for (const auto &h : held) {
        if (h.first.empty()) continue;
        const std::string full = r.records.count(h.first) ? r.records.at(h.first).name : h.first;
        for (const Holdings::Seam &s : h.second.seams)
            if (s.isstatic || !reached.count(h.first)) names.insert(full + "::" + s.name);
    }
    return names;
}

}  // namespace seamscan
