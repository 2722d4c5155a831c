"""The parts of a Debian copyright file that cover what a binary holds of
that package, which are its notice: a whole copyright file also speaks of
everything else the source package builds (other languages' runtimes,
documentation, test programs), which the binary does not hold.

What the binary holds is given as sources: (root, name, path) triples.
`path` is the upstream path of the source that the debug information of
the archive member or object records (mingw-w64's libraries keep it), or
None; `root` the folder of the upstream tree that the file comes from, as
the copyright file writes paths (third-party-libraries.json gives it for
each linked file and for the headers), and `name` the source's file name
without its extension, from the member's name (an automake prefix
`lib32_libmingwex_a-` dropped), or a header's file name.

A machine-readable copyright file (a first line `Format: `) keeps its
header paragraph, every `Files:` stanza with a pattern that names one of
the sources, and every stand-alone `License:` paragraph that a kept stanza
refers to. A pattern names a source with a known path when it matches
that path; otherwise when it lies under the source's root and its last
part, unless that is a bare `*`, matches the name with some extension.
Patterns under debian/ (the packaging) name nothing that is compiled.
Since the last stanza that matches a file is the one that holds for it,
keeping every stanza that can match keeps the one that holds; `Files: *`
holds for what no other stanza names, such as the import stubs that
dlltool makes from the .def files.

A copyright file of free text has no such patterns: for it
third-party-libraries.json names the parts to keep (from a line to the
line before another) and, for each linked file, the words by which the
kept text names its source; a linked file without such words, or words
that the kept text lacks, is a fault."""
import fnmatch
import itertools
import re

EXTENSIONS = ("", ".c", ".cc", ".cpp", ".h", ".hpp", ".S", ".s", ".def", ".def.in", ".in")
AUTOMAKE_PREFIX = re.compile(r"^lib\w*?_l?a-")


class NoticeFault(Exception):
    pass


def source_name(member):
    """The source file's name, without its extension, of an archive member
    or object file."""
    stem = member.rsplit("/", 1)[-1]
    stem = re.sub(r"\.(?:o|obj)$", "", stem)
    return AUTOMAKE_PREFIX.sub("", stem)


def source_root(library, linked):
    """The upstream folder of a linked file (its file name), or of
    "headers", by the first pattern of the library's "sources" that matches."""
    for pattern, root in library.get("sources", {}).items():
        if fnmatch.fnmatchcase(linked, pattern):
            return root
    return ""


def paragraphs(text):
    return [block for block in re.split(r"\n[ \t]*\n", text.strip("\n")) if block.strip()]


def field(block, name):
    """The value of `name:` in a stanza, None without one; for Files the
    patterns, with those of its continuation lines."""
    lines = block.splitlines()
    for index, line in enumerate(lines):
        if line.startswith(name + ":"):
            value = line[len(name) + 1:].strip()
            if name != "Files":
                return value
            following = itertools.takewhile(lambda more: more.startswith((" ", "\t")), lines[index + 1:])
            return (value + " " + " ".join(more.strip() for more in following)).split()
    return None


def pattern_covers(pattern, sources):
    if pattern.startswith("debian/"):
        return False
    if pattern == "*":
        return True
    folder, _, last = pattern.rpartition("/")
    for root, name, path in sources:
        if path is not None:
            if fnmatch.fnmatchcase(path, pattern):
                return True
            continue
        if last == "*" or (folder and not (folder + "/").startswith(root) and not root.startswith(folder + "/")):
            continue
        if any(fnmatch.fnmatchcase(name + extension, last) for extension in EXTENSIONS):
            return True
    return False


def licence_names(expression):
    return {name.strip().lower() for name in re.split(r"\s+(?:and|or)\s+|,\s*", expression or "") if name.strip()}


def machine_readable_parts(text, sources):
    blocks = paragraphs(text)
    kept, wanted = [blocks[0]], set()
    for block in blocks[1:]:
        patterns = field(block, "Files")
        if patterns and any(pattern_covers(pattern, sources) for pattern in patterns):
            kept.append(block)
            wanted |= licence_names(field(block, "License"))
    for block in blocks[1:]:
        if field(block, "Files") is None and field(block, "License") is not None \
                and field(block, "License").lower() in wanted:
            kept.append(block)
    if len(kept) == 1:
        raise NoticeFault("no Files: stanza covers " + ", ".join(sorted(p or f"{r}{n}" for r, n, p in sources)))
    return "\n\n".join(kept)


def free_text_parts(text, library, linked):
    lines = text.splitlines()
    kept = []
    for first, before in library["notice_parts"]:
        try:
            start = lines.index(first)
            end = lines.index(before, start)
        except ValueError:
            raise NoticeFault(f"the copyright file has no part from \"{first}\" to \"{before}\"") from None
        kept.append("\n".join(lines[start:end]).strip("\n"))
    kept_text = "\n\n".join(kept)
    for name in sorted(linked):
        words = next((words for pattern, words in library["covered_by"].items() if fnmatch.fnmatchcase(name, pattern)),
                     None)
        if words is None:
            raise NoticeFault(f"no part of the copyright file is known to cover {name}: name its words in "
                              "covered_by of third-party-libraries.json")
        if words not in kept_text:
            raise NoticeFault(f"the kept parts of the copyright file do not name {words}, which covers {name}")
    return kept_text


def notice(text, library, linked, sources):
    """The notice of `library` for what a binary holds of it: `linked`, the
    names of its files (and "headers"), `sources`, their (root, name, path)
    triples."""
    if text.startswith("Format: "):
        return machine_readable_parts(text, sources)
    return free_text_parts(text, library, linked)
