#!/usr/bin/env python3
"""Checks a training report as a browser's parser reads it.

Usage: check_report.py REPORT EXPECTED.json

EXPECTED.json holds "template", the report template's path (relative to the JSON file; null when
the report is the content block alone), and "values", the typed text under each label. The report
must be UTF-8, keep the template around the block byte for byte (with <meta charset="utf-8">), and
hold exactly the fixed labelled sequence, each value as escaped character data that decodes to the
expected text. Prints what differs and exits with 1, or prints "report ok" and exits with 0; exits
with 2 when the check cannot run (usage, unreadable files, a bad expectation).
"""
import html
import html.parser
import json
import pathlib
import sys

MARKER = '{{CONTENT}}'
LABELS = [
    'Miejsce: ',
    'Data: ',
    'Czas: ',
    'Imię (imiona) i nazwisko szkolonego: ',
    'Data urodzenia: ',
    'Firma: ',
    'Imię i nazwisko instruktora: ',
    'Odcinek trasy: ',
    'Przebyta odległość: ',  # only when the training covered a distance
    'Uwagi: ',
]
OPTIONAL_LABELS = {'Przebyta odległość: '}
REMARKS_LABEL = 'Uwagi: '


class failure(Exception):
    pass


class event_recorder(html.parser.HTMLParser):
    """Every parser event in order: (kind, value), entities left undecoded."""

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.events = []

    def handle_starttag(self, tag, attrs):
        self.events.append(('start', tag, attrs))

    def handle_startendtag(self, tag, attrs):
        self.events.append(('startend', tag, attrs))

    def handle_endtag(self, tag):
        self.events.append(('end', tag, None))

    def handle_data(self, data):
        self.events.append(('data', data, None))

    def handle_entityref(self, name):
        self.events.append(('text', '&' + name + ';', None))

    def handle_charref(self, name):
        self.events.append(('text', '&#' + name + ';', None))

    def handle_comment(self, data):
        self.events.append(('comment', data, None))

    def handle_decl(self, decl):
        self.events.append(('decl', decl, None))

    def handle_pi(self, data):
        self.events.append(('pi', data, None))


def parse(text):
    parser = event_recorder()
    parser.feed(text)
    parser.close()
    return parser.events


def split_template(template):
    """The template's text before and after its first "{{CONTENT}}" line (that line dropped)."""
    lines = template.splitlines(keepends=True)
    for index, line in enumerate(lines):
        if line.startswith(MARKER):
            return ''.join(lines[:index]), ''.join(lines[index + 1:])
    raise failure('the template has no line beginning with ' + MARKER)


def check_meta_charset(prefix):
    for kind, tag, attrs in parse(prefix):
        if kind in ('start', 'startend') and tag == 'meta':
            if any(name == 'charset' and (value or '').lower() == 'utf-8' for name, value in attrs):
                return
    raise failure('the template part before the block has no <meta charset="utf-8">')


class block_reader:
    """Walks the content block's events, one expected piece at a time."""

    def __init__(self, events):
        self.events = events
        self.index = 0

    def where(self):
        if self.index < len(self.events):
            return 'event %d %r' % (self.index, self.events[self.index][:2])
        return 'the end of the block'

    def expect(self, kind, value):
        if self.index >= len(self.events) or self.events[self.index][:2] != (kind, value):
            raise failure('expected %s %r at %s' % (kind, value, self.where()))
        self.index += 1

    def at(self, kind, value):
        return self.index < len(self.events) and self.events[self.index][:2] == (kind, value)

    def label(self):
        self.expect('start', 'div')
        self.expect('start', 'b')
        if self.index >= len(self.events) or self.events[self.index][0] != 'data':
            raise failure('expected a label at ' + self.where())
        text = self.events[self.index][1]
        self.index += 1
        self.expect('end', 'b')
        return text

    def value(self):
        """The raw character data up to the closing div, then its decoded text."""
        raw = ''
        while self.index < len(self.events) and self.events[self.index][0] in ('data', 'text'):
            kind, text, _ = self.events[self.index]
            if kind == 'data' and any(c in text for c in '<>&"'):
                raise failure('unescaped markup character in the value %r' % text)
            raw += text
            self.index += 1
        self.expect('end', 'div')
        return html.unescape(raw)


def check_block(block, values):
    reader = block_reader(parse(block))
    expected_labels = [label for label in LABELS if label not in OPTIONAL_LABELS or label in values]
    for label in expected_labels:
        found = reader.label()
        if found != label:
            raise failure('label %r where %r was expected' % (found, label))
        if label == REMARKS_LABEL:
            reader.expect('startend', 'br')
        value = reader.value()
        if value != values.get(label, ''):
            raise failure('value of %r is %r, expected %r' % (label, value, values.get(label, '')))
        if label != REMARKS_LABEL:
            reader.expect('startend', 'br')
        reader.expect('data', '\n')
    if reader.index != len(reader.events):
        raise failure('more after the remarks: ' + reader.where())


def check(report_path, expected_path):
    expected = json.loads(pathlib.Path(expected_path).read_text(encoding='utf-8'))
    try:
        report = pathlib.Path(report_path).read_bytes().decode('utf-8')
    except UnicodeDecodeError as error:
        raise failure('not UTF-8: %s' % error)
    values = expected['values']
    for label in values:
        if label not in LABELS:
            raise failure('the expectation names an unknown label %r' % label)
    block = report
    if expected.get('template') is not None:
        template_path = pathlib.Path(expected_path).parent / expected['template']
        prefix, suffix = split_template(template_path.read_bytes().decode('utf-8'))
        check_meta_charset(prefix)
        if not report.startswith(prefix):
            raise failure('the report does not begin with the template before the block')
        if not report.endswith(suffix) or len(report) < len(prefix) + len(suffix):
            raise failure('the report does not end with the template after the block')
        block = report[len(prefix):len(report) - len(suffix)]
    check_block(block, values)


def main(arguments):
    if len(arguments) != 3:
        print('usage: check_report.py REPORT EXPECTED.json', file=sys.stderr)
        return 2
    try:
        check(arguments[1], arguments[2])
    except failure as error:
        print('report check failed: %s' % error)
        return 1
    except Exception as error:  # the check itself could not run
        print('report check error: %r' % error)
        return 2
    print('report ok')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
