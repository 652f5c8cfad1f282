#!/usr/bin/env python3
"""Writes the game's constant tables (src/Game/Const/*Data.cpp and the declarations in
src/Game/Const/ConstTables.h) from the readable sources in tools/consttab/data/*.tab.

  tools/consttab/consttab.py           rewrites the generated files
  tools/consttab/consttab.py --check   compares them with what the sources give; exit 1
                                       naming each stale file (the build's test runs this)

A source is a list of directives, one a line; a line that starts with '#' is a comment,
and an indented line continues the directive above it. Values are Python expressions.

  output <file>                 the generated file (in src/Game/Const) for this source
  include <header>              a header the generated file needs (row types, bounds)
  let <name> = <expr>           a name for this source's expressions
  strings <name>                a table of texts: each following line "<key> <lang> <literal>"
                                sets <name>[key][lang] (keys and langs are Python values)
  table <name> <ctype>[<bound>] starts a table; <bound> is a number or NAME=number, the
                                number being the row count the table must have
  field <name> <type> [= <expr>]  a column of the row type, in the type's member order;
                                the expression is its default (names: i, the row index,
                                and the fields above it in the same row)
  value <type> [= <expr>]       the one column of a table of plain values
  row <expr>, <expr>, ...       one row given in full, fields in order; missing trailing
                                fields take their defaults
  values <token>...             plain values; "a..b" is the inclusive range, "v*n" n copies
                                (without a "value" line the type follows the C type)
  set <rows>: <field>=<expr>, ...  overrides for the rows "n", "a..b" or "[list]"
  check <expr> -- <message>     every row must satisfy the expression (names: i, the
                                row's fields, row, and rows, the whole table)

Types: u8 u16 u32 i32 i8 f32, text (a text id below 100298, or 100298 for none), file (an
archive file id), str8 (8-bit text: a str must be ASCII, bytes are written as they are),
str16 (16-bit text), expr (C++ written as given), each with [n] (or [n][m]) for arrays.
Tables are evaluated when first needed, so a table may read any other by name
(s_attrib[5].profession); a cycle is an error.
"""
import ast
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
DATA = os.path.join(HERE, 'data')
OUT = os.path.join(ROOT, 'src', 'Game', 'Const')
HEADER = 'ConstTables.h'
TOOL = 'tools/consttab/consttab.py'

TEXTSTRS = 100298

INT_RANGES = {
    'u8': (0, 0xFF), 'u16': (0, 0xFFFF), 'u32': (0, 0xFFFFFFFF), 'i8': (-0x80, 0x7F),
    'i32': (-0x80000000, 0x7FFFFFFF), 'text': (0, TEXTSTRS), 'file': (0, 0xFFFFFFFF),
}
CTYPES = {
    'u8': 'uint8_t', 'u16': 'uint16_t', 'u32': 'uint32_t', 'i8': 'int8_t', 'i32': 'int32_t',
    'f32': 'float', 'text': 'uint32_t', 'file': 'uint32_t', 'str8': 'const char*',
    'str16': 'const char16_t*',
}

# The column type of a table of plain values that names none.
VALUE_KINDS = {'uint8_t': 'u8', 'uint16_t': 'u16', 'uint32_t': 'u32', 'int32_t': 'i32', 'float': 'f32',
               'char* const': 'str8', 'char16_t* const': 'str16'}


class SourceError(Exception):
    pass


def fnv(*values):
    """A deterministic 32-bit hash of integers and strings: the authored rows' spread."""
    h = 0x811C9DC5
    for v in values:
        data = v.encode() if isinstance(v, str) else int(v).to_bytes(8, 'little', signed=True)
        for b in data:
            h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def prefix(counts):
    """[0, a, a + b, ...]: where each of a run of lists starts in one pool."""
    sums = [0]
    for c in counts:
        sums.append(sums[-1] + c)
    return sums


def encode(text, codec):
    """Text in an 8-bit code page, as the embedded texts hold it."""
    return text.encode(codec)


class Row:
    """One row of a table of records: fields by name, in member order."""

    def __init__(self, names, values):
        self._names = names
        for n, v in zip(names, values):
            setattr(self, n, v)

    def _in_order(self):
        return [getattr(self, n) for n in self._names]


class Field:
    def __init__(self, name, kind, count, default, where):
        self.name, self.kind, self.count, self.default, self.where = name, kind, count, default, where


class Table:
    def __init__(self, source, name, ctype, bound_name, bound, where):
        self.source, self.name, self.ctype = source, name, ctype
        self.bound_name, self.bound, self.where = bound_name, bound, where
        self.fields = []
        self.plain = False      # a table of plain values (one column, no record type)
        self.positional = []    # (where, [expr text...]) rows given in full
        self.value_tokens = []  # (where, token) of "values"
        self.overrides = {}     # row -> {field: (where, expr)}
        self.checks = []        # (where, expr, message)
        self.rows = None
        self.evaluating = False


class Source:
    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)
        self.output = None
        self.includes = []
        self.tables = []
        self.env = {}  # the source's own names (let, strings)


class Tool:
    def __init__(self):
        self.env = {'math': math, 'fnv': fnv, 'encode': encode, 'TEXTSTRS': TEXTSTRS,
                    'range': range, 'len': len, 'min': min, 'max': max, 'abs': abs, 'int': int,
                    'round': round, 'list': list, 'sum': sum, 'sorted': sorted, 'enumerate': enumerate,
                    'float': float, 'dict': dict, 'zip': zip, 'any': any, 'all': all, 'str': str,
                    'reversed': reversed, 'tuple': tuple, 'set': set, 'bytes': bytes, 'ord': ord,
                    'chr': chr, 'divmod': divmod, 'prefix': prefix}
        self.tables = {}
        self.sources = []
        self.compiled = {}

    # -- reading ------------------------------------------------------------------------

    def read(self, path):
        source = Source(path)
        self.sources.append(source)
        table = None
        strings = None
        lines = []
        with open(path, encoding='utf-8') as f:
            for number, raw in enumerate(f, 1):
                line = raw.rstrip('\n')
                if not line.strip() or line.lstrip().startswith('#'):
                    continue
                if line[0] in ' \t' and lines:
                    lines[-1] = (lines[-1][0], lines[-1][1] + ' ' + line.strip())
                else:
                    lines.append((number, line.strip()))
        for number, line in lines:
            where = '%s:%d' % (source.name, number)
            word, _, rest = line.partition(' ')
            rest = rest.strip()
            if strings is not None and word not in ('output', 'include', 'let', 'strings', 'table'):
                key, lang, literal = self.split_string_line(line, where)
                strings.setdefault(key, {})[lang] = literal
                continue
            strings = None
            if word == 'output':
                source.output = rest
            elif word == 'include':
                source.includes.append(rest)
            elif word == 'let':
                name, _, expr = rest.partition('=')
                self.define(source, name.strip(), self.eval(expr, {}, where, source), where)
            elif word == 'strings':
                strings = {}
                self.define(source, rest, strings, where)
            elif word == 'table':
                table = self.parse_table(source, rest, where)
            elif table is None:
                raise SourceError('%s: "%s" outside a table' % (where, word))
            elif word == 'field':
                table.fields.append(self.parse_field(rest, where))
            elif word == 'value':
                table.plain = True
                kind, count, _, default = self.parse_type_default(rest, where)
                table.fields.append(Field('value', kind, count, default, where))
            elif word == 'row':
                table.positional.append((where, rest))
            elif word == 'values':
                table.value_tokens.extend((where, t) for t in rest.split())
            elif word == 'set':
                self.parse_set(table, rest, where)
            elif word == 'check':
                expr, _, message = rest.partition(' -- ')
                table.checks.append((where, expr, message or expr))
            else:
                raise SourceError('%s: unknown directive "%s"' % (where, word))
        if not source.output:
            raise SourceError('%s: no output named' % source.name)

    @staticmethod
    def define(source, name, value, where):
        if name in source.env:
            raise SourceError('%s: %s is defined twice' % (where, name))
        source.env[name] = value

    def split_string_line(self, line, where):
        m = re.match(r'(\S+)\s+(\S+)\s+(.*)$', line)
        if not m:
            raise SourceError('%s: a string line is "<key> <lang> <literal>"' % where)
        key = self.eval(m.group(1), {}, where, self.sources[-1])
        lang = self.eval(m.group(2), {}, where, self.sources[-1])
        literal = ast.literal_eval(m.group(3))
        if not isinstance(literal, str):
            raise SourceError('%s: not a string literal' % where)
        return key, lang, literal

    def parse_table(self, source, rest, where):
        m = re.match(r'(\w+)\s+([\w:<> *]+?)\s*\[(\w+)(?:=(\d+))?\]$', rest)
        if not m:
            raise SourceError('%s: a table is "<name> <ctype>[<bound>]"' % where)
        name, ctype, bound_name, bound = m.groups()
        if bound is None:
            if not bound_name.isdigit():
                raise SourceError('%s: the bound %s needs its number (%s=n)' % (where, bound_name, bound_name))
            bound = bound_name
        if name in self.tables:
            raise SourceError('%s: table %s defined twice' % (where, name))
        table = Table(source, name, ctype.strip(), bound_name, int(bound), where)
        source.tables.append(table)
        self.tables[name] = table
        return table

    def parse_type_default(self, text, where):
        m = re.match(r'(\w+)((?:\[\d+\])*)\s*(?:=\s*(.*))?$', text)
        if not m or m.group(1) not in list(CTYPES) + ['expr']:
            raise SourceError('%s: bad type in "%s"' % (where, text))
        kind, dims, default = m.group(1), m.group(2), m.group(3)
        return kind, tuple(int(d) for d in re.findall(r'\d+', dims)) or None, None, default

    def parse_field(self, rest, where):
        name, _, typed = rest.partition(' ')
        kind, count, _, default = self.parse_type_default(typed.strip(), where)
        return Field(name, kind, count, default, where)

    def parse_set(self, table, rest, where):
        spec, _, assigns = rest.partition(':')
        rows = self.row_spec(spec.strip(), where, table.source)
        for field, expr in self.split_assignments(assigns, where):
            for r in rows:
                table.overrides.setdefault(r, {})[field] = (where, expr)

    def row_spec(self, spec, where, source):
        m = re.match(r'(\d+)\.\.(\d+)$', spec)
        if m:
            return list(range(int(m.group(1)), int(m.group(2)) + 1))
        value = self.eval(spec, {}, where, source)
        return list(value) if isinstance(value, (list, tuple, range)) else [value]

    @staticmethod
    def split_assignments(text, where):
        """"a=1, b=f(x, y)" -> [("a", "1"), ("b", "f(x, y)")], splitting at top-level commas."""
        parts, depth, current, quote = [], 0, '', None
        for ch in text:
            if quote:
                current += ch
                if ch == quote:
                    quote = None
                continue
            if ch in '"\'':
                quote = ch
            elif ch in '([{':
                depth += 1
            elif ch in ')]}':
                depth -= 1
            if ch == ',' and depth == 0:
                parts.append(current)
                current = ''
            else:
                current += ch
        if current.strip():
            parts.append(current)
        result = []
        for part in parts:
            name, eq, expr = part.partition('=')
            if not eq:
                raise SourceError('%s: "%s" is not field=value' % (where, part.strip()))
            result.append((name.strip(), expr.strip()))
        return result

    # -- evaluating ---------------------------------------------------------------------

    def eval(self, expr, local, where, source):
        try:
            code = self.compiled.get(expr)
            if code is None:
                code = self.compiled[expr] = compile(expr.strip(), where, 'eval')
            return eval(code, _Scope(self, source, local))
        except SourceError:
            raise
        except Exception as e:
            raise SourceError('%s: %s in "%s"' % (where, e, expr.strip()))

    def lookup(self, source, name):
        if name in source.env:
            return source.env[name]
        if name in self.env:
            return self.env[name]
        if name in self.tables:
            return self.evaluate(self.tables[name])
        raise NameError('name %r is not defined' % name)

    def evaluate(self, table):
        if table.rows is not None:
            return table.rows
        if table.evaluating:
            raise SourceError('%s: table %s needs itself' % (table.where, table.name))
        table.evaluating = True
        if not table.fields and table.value_tokens and table.ctype in VALUE_KINDS:
            table.plain = True
            table.fields.append(Field('value', VALUE_KINDS[table.ctype], None, None, table.where))
        names = [f.name for f in table.fields]
        if not table.fields:
            raise SourceError('%s: table %s has no columns' % (table.where, table.name))
        given = []  # (where, items, whether the items are still expressions)
        for where, text in table.positional:
            given.append((where, self.split_commas(text), True))
        for where, token in table.value_tokens:
            for v in self.expand_token(token, where, table.source):
                given.append((where, [v], False))
        if given and len(given) != table.bound:
            raise SourceError('%s: table %s lists %d rows, not %d' % (table.where, table.name, len(given), table.bound))
        rows = []
        for i in range(table.bound):
            local = {'i': i}
            values = []
            for n, field in enumerate(table.fields):
                override = table.overrides.get(i, {}).get(field.name)
                if override:
                    where, expr = override
                    value = self.eval(expr, local, where, table.source)
                elif given and n < len(given[i][1]):
                    where, items, expressions = given[i]
                    value = self.eval(items[n], local, where, table.source) if expressions else items[n]
                elif field.default is not None:
                    where = field.where
                    value = self.eval(field.default, local, where, table.source)
                else:
                    raise SourceError('%s: row %d of %s has no value for %s' % (table.where, i, table.name, field.name))
                self.check_value(table, i, field, value, where)
                local[field.name] = value
                values.append(value)
            rows.append(values[0] if table.plain else Row(names, values))
        table.rows = rows
        table.evaluating = False
        for where, expr, message in table.checks:
            for i, row in enumerate(rows):
                local = {'i': i, 'row': row, 'rows': rows}
                if not table.plain:
                    local.update({n: v for n, v in zip(names, row._in_order())})
                else:
                    local['value'] = row
                if not self.eval(expr, local, where, table.source):
                    raise SourceError('%s: row %d of %s breaks the rule: %s' % (where, i, table.name, message))
        unknown = {f for r in table.overrides.values() for f in r} - set(names)
        if unknown:
            raise SourceError('%s: %s has no field %s' % (table.where, table.name, ', '.join(sorted(unknown))))
        return rows

    @staticmethod
    def split_commas(text):
        parts, depth, current, quote = [], 0, '', None
        for ch in text:
            if quote:
                current += ch
                if ch == quote and not current.endswith('\\' + quote):
                    quote = None
                continue
            if ch in '"\'':
                quote = ch
            elif ch in '([{':
                depth += 1
            elif ch in ')]}':
                depth -= 1
            if ch == ',' and depth == 0:
                parts.append(current.strip())
                current = ''
            else:
                current += ch
        if current.strip():
            parts.append(current.strip())
        return parts

    def expand_token(self, token, where, source):
        m = re.match(r'(-?\w+)\.\.(-?\w+)$', token)
        if m:
            a, b = self.eval(m.group(1), {}, where, source), self.eval(m.group(2), {}, where, source)
            return list(range(a, b + 1) if a <= b else range(a, b - 1, -1))
        m = re.match(r'(.+)\*(\d+)$', token)
        if m:
            return [self.eval(m.group(1), {}, where, source)] * int(m.group(2))
        return [self.eval(token, {}, where, source)]

    def check_value(self, table, i, field, value, where):
        items = [value]
        for dim in field.count or ():
            for v in items:
                if not isinstance(v, (list, tuple)) or len(v) != dim:
                    raise SourceError('%s: row %d of %s: %s needs %d values, has %r' % (where, i, table.name, field.name, dim, v))
            items = [x for v in items for x in v]
        for v in items:
            ok = True
            if field.kind in INT_RANGES:
                lo, hi = INT_RANGES[field.kind]
                ok = isinstance(v, int) and not isinstance(v, bool) and lo <= v <= hi
            elif field.kind == 'f32':
                ok = isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)
            elif field.kind == 'str8':
                ok = v is None or isinstance(v, bytes) or (isinstance(v, str) and v.isascii())
            elif field.kind == 'str16':
                ok = v is None or isinstance(v, str)
            elif field.kind == 'expr':
                ok = isinstance(v, str)
            if not ok:
                raise SourceError('%s: row %d of %s: %r is not a %s for %s' % (where, i, table.name, v, field.kind, field.name))

    # -- writing ------------------------------------------------------------------------

    def emit_value(self, kind, v):
        if kind == 'f32':
            text = repr(float(v))
            if 'e' not in text and '.' not in text:
                text += '.0'
            return text + 'f'
        if kind == 'str8':
            if v is None:
                return 'nullptr'
            data = v if isinstance(v, bytes) else v.encode('ascii')
            return '"' + ''.join(self.char8(b) for b in data) + '"'
        if kind == 'str16':
            if v is None:
                return 'nullptr'
            return 'u"' + ''.join(self.char16(c) for c in v) + '"'
        if kind == 'expr':
            return v
        if kind in ('u32', 'file', 'text') and v > 0x7FFFFFFF:
            return '0x%Xu' % v
        if kind == 'i32' and v == -0x80000000:
            return '(-0x7FFFFFFF - 1)'
        return str(v)

    @staticmethod
    def char8(b):
        c = chr(b)
        if c == '"' or c == '\\':
            return '\\' + c
        if 0x20 <= b < 0x7F and c != '?':
            return c
        return '\\%03o' % b  # three octal digits: never joins the next character

    @staticmethod
    def char16(c):
        if c == '"' or c == '\\':
            return '\\' + c
        if 0x20 <= ord(c) < 0x7F and c != '?':
            return c
        if ord(c) > 0xFFFF:
            raise SourceError('16-bit text holds only the basic plane: %r' % c)
        return '\\u%04X' % ord(c) if ord(c) >= 0xA0 else '\\x%04X' % ord(c)

    def emit_field(self, field, v, depth=0):
        if field.count and depth < len(field.count):
            return '{' + ', '.join(self.emit_field(field, x, depth + 1) for x in v) + '}'
        return self.emit_value(field.kind, v)

    @staticmethod
    def dims(table):
        """A plain table of arrays is an array of arrays."""
        inner = table.fields[0].count if table.plain and table.fields[0].count else ()
        return '[%s]' % table.bound_name + ''.join('[%d]' % d for d in inner)

    def declaration(self, table):
        return 'extern const %s %s%s;' % (table.ctype, table.name, self.dims(table))

    def render_source(self, source):
        out = [self.banner('tools/consttab/data/' + source.name), '#include "Game/Const/%s"' % HEADER, '',
               'namespace IConst {', '']
        for table in source.tables:
            rows = self.evaluate(table)
            out.append('const %s %s%s = {' % (table.ctype, table.name, self.dims(table)))
            if table.plain and not table.fields[0].count:
                field = table.fields[0]
                items = [self.emit_field(field, v) for v in rows]
                out.extend(self.wrap(items))
            elif table.plain:
                out.extend('    %s,' % self.emit_field(table.fields[0], v) for v in rows)
            else:
                for row in rows:
                    out.append('    {' + ', '.join(self.emit_field(f, v) for f, v in zip(table.fields, row._in_order())) + '},')
            out.append('};')
            out.append('')
        out.append('}  // namespace IConst')
        return '\n'.join(out) + '\n'

    @staticmethod
    def wrap(items, width=116):
        lines, current = [], '   '
        for item in items:
            piece = ' ' + item + ','
            if len(current) + len(piece) > width and current.strip():
                lines.append(current)
                current = '   '
            current += piece
        if current.strip():
            lines.append(current)
        return lines

    def render_header(self):
        includes = []
        for source in self.sources:
            for inc in source.includes:
                if inc not in includes:
                    includes.append(inc)
        out = [self.banner('every source in tools/consttab/data'),
               '// The generated tables of the constant module, for its own files only: every other',
               '// module reads them through the accessors.',
               '#pragma once', '', '#include <cstdint>', '']
        out += ['#include "%s"' % inc for inc in sorted(includes)]
        out += ['', 'namespace IConst {', '']
        for source in self.sources:
            out.append('// %s' % source.name)
            for table in source.tables:
                out.append(self.declaration(table))
            out.append('')
        out.append('}  // namespace IConst')
        return '\n'.join(out) + '\n'

    @staticmethod
    def banner(what):
        return ('// Generated by %s from %s. Do not edit: change the\n'
                '// source and run the tool; the test ConstTabCurrent fails while this file is stale.' % (TOOL, what))

    def outputs(self):
        files = {HEADER: self.render_header()}
        for source in self.sources:
            if source.output in files:
                raise SourceError('%s: output %s is written twice' % (source.name, source.output))
            files[source.output] = self.render_source(source)
        return files


class _Scope(dict):
    """The globals of an expression (so that comprehensions and lambdas see them too): the
    row's own names, then its source's, then the tool's, then the tables."""

    def __init__(self, tool, source, local):
        super().__init__(local)
        self['__builtins__'] = {}
        self.tool = tool
        self.source = source

    def __missing__(self, name):
        return self.tool.lookup(self.source, name)


def main(argv):
    check = '--check' in argv[1:]
    tool = Tool()
    try:
        for name in sorted(os.listdir(DATA)):
            if name.endswith('.tab'):
                tool.read(os.path.join(DATA, name))
        files = tool.outputs()
    except SourceError as e:
        print('consttab: %s' % e, file=sys.stderr)
        return 2
    stale = []
    for name, text in sorted(files.items()):
        path = os.path.join(OUT, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                old = f.read()
        if old == text:
            continue
        if check:
            stale.append(name)
        else:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
            print('consttab: wrote src/Game/Const/%s' % name)
    if stale:
        print('consttab: stale (run %s): %s' % (TOOL, ', '.join(stale)), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
