#!/usr/bin/env python3
"""Checks that no two sources of one batched target define the same name at namespace scope.

A target built in batches (CMake's UNITY_BUILD) compiles several of its sources as one translation
unit, chosen by their place in the source list. Two files that each define a helper of one name
(file-local in an anonymous namespace, or static, or a class private to the file) compile alone but
not together, so a file added to the list could break a build that shared nothing with it. Every
pair of sources of a target is checked, whether the list puts them in one batch today or not.

The sources are read, not compiled: comments, strings and preprocessor lines are dropped, and the
names are taken from the declarations at namespace scope, qualified by their named namespaces.
Member definitions (`Class::name`) and declarations without a body define no new name; macros
(names in capitals, such as GoogleTest's TEST) are skipped. What one translation unit takes twice
passes: an alias of the same type (compared without its qualification), and overloads (functions
whose parameter lists are written differently).

The batched targets and their sources are written by CMake at configure time
(tests/batches/CMakeLists.txt), one target per line:
    <target> TAB <source> TAB <source>...

    check-batches.py <sources file>     checks every target, prints every clash
    check-batches.py --self-test        shows that planted clashes are caught
"""

import os
import re
import sys
import tempfile
from collections import defaultdict

COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)
PREPROCESSOR_LINE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.MULTILINE)
ATTRIBUTE = re.compile(r"\[\[.*?\]\]", re.DOTALL)
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
TYPE_DEFINITION = re.compile(r"^(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:alignas\s*\([^)]*\)\s*)?(\w+)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=(.*)$", re.DOTALL)
NAMESPACE = re.compile(r"^(?:inline\s+)?namespace(?:\s+([\w:]+))?\s*$")
EXTERN_BLOCK = re.compile(r'^extern\s*""\s*$')
NOT_A_DEFINITION = re.compile(r"^(?:static_assert|using|namespace|extern|friend|typedef|template)\b")


def clean(text):
    """The source without comments, literals (kept as empty quotes) and preprocessor lines."""
    def blank(match):
        token = match.group(0)
        if token.startswith(("//", "/*")):
            return " "
        return '""' if token.endswith('"') else "''"

    text = COMMENT_OR_LITERAL.sub(blank, text)
    return ATTRIBUTE.sub(" ", PREPROCESSOR_LINE.sub("", text))


def strip_template_heads(head):
    """A declaration without its leading `template <...>` clauses."""
    while head.startswith("template"):
        opening = head.find("<")
        if opening < 0:
            return head
        depth = 0
        for position in range(opening, len(head)):
            depth += {"<": 1, ">": -1}.get(head[position], 0)
            if depth == 0:
                head = head[position + 1:].lstrip()
                break
        else:
            return head
    return head


def declarator(head):
    """(name, parameters) of the variable or function that a definition introduces (parameters is
    None for a variable), or None when the name is qualified (a member), an operator or a macro."""
    depth = 0
    end = len(head)
    for position, character in enumerate(head):
        if character == "<":
            depth += 1
        elif character == ">" and depth > 0:
            depth -= 1
        elif depth == 0 and character in "(={[:" and not head.startswith("::", position) \
                and not head.startswith("::", position - 1):
            end = position
            break
    before = head[:end].rstrip()
    names = list(IDENTIFIER.finditer(before))
    if not names:
        return None
    name = names[-1].group(0)
    prefix = before[:names[-1].start()].rstrip()
    if prefix.endswith(("::", "~", "operator")) or name == "operator" or re.fullmatch(r"[A-Z0-9_]+", name):
        return None
    if not head.startswith("(", end):
        return name, None
    depth = 0
    for position in range(end, len(head)):
        depth += {"(": 1, ")": -1}.get(head[position], 0)
        if depth == 0:
            return name, "".join(head[end:position + 1].split())
    return name, "".join(head[end:].split())


def definition(head, ends_with_body):
    """(name, kind) for a declaration at namespace scope that defines a name, else None. `head` is
    the text before its `;` or its opening brace. The kind tells what one translation unit allows
    twice: "alias <type>" and "function <parameters>"."""
    head = strip_template_heads(" ".join(head.split()))
    if not head:
        return None
    alias = ALIAS.match(head)
    if alias:
        return alias.group(1), "alias " + alias.group(2).strip()
    if NOT_A_DEFINITION.match(head):
        return None
    head = re.sub(r"^(?:(?:static|inline|constexpr|constinit|const)\s+)+", "", head)
    type_definition = TYPE_DEFINITION.match(head)
    if type_definition:
        # `struct Name;` only declares.
        return (type_definition.group(1), "type") if ends_with_body or ":" in head else None
    declared = declarator(head)
    if declared is None:
        return None
    name, parameters = declared
    if parameters is None:
        return name, "variable"
    # Without a body, a function is only declared.
    return (name, "function " + parameters) if ends_with_body else None


def unqualified(type_text):
    """A type as written without its qualification: `a::Mapping` and `Mapping` name the same."""
    return re.sub(r"^.*::", "", "".join(type_text.split()))


def allowed_together(kind, other):
    """Whether one translation unit takes both definitions of a name: the same alias twice, or two
    functions with different parameters (overloads)."""
    if kind.startswith("alias ") and other.startswith("alias "):
        return unqualified(kind[len("alias "):]) == unqualified(other[len("alias "):])
    if kind.startswith("function ") and other.startswith("function "):
        return kind != other
    return False


def namespace_name(head):
    """The name a namespace head opens ("" for an anonymous namespace or an extern block), or None
    when the braces belong to anything else."""
    if EXTERN_BLOCK.match(head):
        return ""
    opened = NAMESPACE.match(head)
    return opened.group(1) or "" if opened else None


def definitions_of(text):
    """Every (name, kind) that a source defines at namespace scope; the name is qualified by its
    named namespaces (anonymous ones are one per translation unit and scope, so they add nothing)."""
    text = clean(text)
    found = []
    scopes = []  # a namespace's name ("" when anonymous), or None for any other braces
    head_start = 0
    for position, character in enumerate(text):
        at_namespace_scope = None not in scopes
        if character == "{":
            head = text[head_start:position].strip()
            opened = namespace_name(head) if at_namespace_scope else None
            if at_namespace_scope and opened is None:
                defined = definition(head, ends_with_body=True)
                if defined:
                    found.append(("::".join([*filter(None, scopes), defined[0]]), defined[1]))
            scopes.append(opened)
            head_start = position + 1
        elif character == "}":
            if scopes:
                scopes.pop()
            head_start = position + 1
        elif character == ";" and at_namespace_scope:
            defined = definition(text[head_start:position].strip(), ends_with_body=False)
            if defined:
                found.append(("::".join([*filter(None, scopes), defined[0]]), defined[1]))
            head_start = position + 1
        elif character == ";":
            head_start = position + 1
    return found


def clashes(targets):
    """For {target: [source paths]}, every name that two sources of one target define in ways one
    translation unit does not take."""
    reports = []
    for target, sources in sorted(targets.items()):
        where = defaultdict(lambda: defaultdict(set))  # name -> source -> kinds
        for source in sources:
            with open(source, encoding="utf-8", errors="replace") as file:
                for name, kind in definitions_of(file.read()):
                    where[name][source].add(kind)
        for name, files in sorted(where.items()):
            clashing = set()
            for source, kinds in files.items():
                for other_source, other_kinds in files.items():
                    if source != other_source and any(not allowed_together(kind, other)
                                                       for kind in kinds for other in other_kinds):
                        clashing.add(source)
            if clashing:
                listed = ", ".join(sorted(os.path.basename(source) for source in clashing))
                reports.append(f"{target}: `{name}` is defined in {listed}")
    return reports


def read_targets(sources_path):
    targets = {}
    with open(sources_path, encoding="utf-8") as listing:
        for line in listing:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2:
                targets[fields[0]] = [source for source in fields[1:] if source]
    return targets


def self_test():
    """Planted sources: each clash must be reported, and nothing that one translation unit takes
    (the same alias twice, overloads, one name in two namespaces, declarations, members, macros)."""
    files = {
        "Mapping.cpp": 'namespace a { namespace {\nconstexpr unsigned allClasses = 0xfffu; // "{"\n'
                       "using Index = int;\nusing Count = std::size_t;\nint twice(int x) { return 2 * x; }\n} }\n"
                       "void a::Owner::run() { static int calls = 0; }\nTEST(Suite, One) {}\n"
                       "template <typename T>\nT clampTo(T value) { return value; }\n",
        "Scales.cpp": "namespace a {\nnamespace\n{\nconstexpr unsigned short allClasses{0xfff};\n"
                      "using Index = int;\nusing Count = size_t;\nstruct Row { int twice; };\nint twice(int);\n"
                      "long twice(long x) { return x; }\n}\nvoid Owner::run() {}\n}\nTEST(Suite, Two) {}\n",
        "Helpers.cpp": "#define LOCAL(x) x\nstatic std::array<int, 2> table{1, 2};\n"
                       "template <typename T>\nT clampTo(T value) { return value; }\n"
                       "class Row\n{\n};\nnamespace a { using Index = long; }\nnamespace a::b { struct Row {}; }\n",
    }
    with tempfile.TemporaryDirectory() as root:
        paths = []
        for name, text in files.items():
            paths.append(os.path.join(root, name))
            with open(paths[-1], "w", encoding="utf-8") as out:
                out.write(text)
        reports = clashes({"planted": paths})
    expected = ["planted: `a::Index` is defined in Helpers.cpp, Mapping.cpp, Scales.cpp",
                "planted: `a::allClasses` is defined in Mapping.cpp, Scales.cpp",
                "planted: `clampTo` is defined in Helpers.cpp, Mapping.cpp"]
    if reports != expected:
        print(f"planted clashes not reported as expected: {reports}")
        return False
    return True


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 2:
        print(__doc__)
        return 2
    reports = clashes(read_targets(argv[1]))
    for report in reports:
        print(f"would clash in a batch: {report}")
    return 1 if reports else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
