#!/usr/bin/python3
"""The corpus of real tables other software wrote, each with the code page its
text must be read in: tables Debian packages ship (map data of Python and R
packages) and tables written here by other programs (GDAL's ogr2ogr, shapelib's
dbfcreate and dbfadd, python3-dbf, Perl's XBase). The reader's, the tool's and the bindings'
tests all take their list from corpus_tables().

    corpus.py list DIR   writes the generated tables into DIR and prints one
                         line per table: path, code page (as TableReader names
                         it), Python codec for dbfread, where the code page
                         comes from, tab-separated
    corpus.py xbase DIR VERSION
                         writes xbaseVERSION.dbf (3 or 4) and its .dbt with
                         Perl's XBase and prints its path ("" without XBase)

A shipped table whose package is not installed, or a writer that is missing,
is left out. ORVANE_CORPUS_ROOT, when set, is a directory the shipped paths
are looked up under (a package unpacked rather than installed).

The code page is the one GDAL resolves where GDAL decodes the text, and the
right one where it does not:
- shapelib's dbfadd stores its arguments' bytes (UTF-8 here) under language
  driver 0x57; GDAL believes the label and decodes them twice, the reader
  believes the bytes (valid UTF-8 with multi-byte sequences).
- spdep's bhicv.dbf holds Latin-1 text with no label at all; GDAL copies the
  bytes through undecoded, the reader reads unlabelled text that is not
  UTF-8 as CP437 and does not guess further.
- 0x57 is CP1252 where GDAL says ISO-8859-1; the tables here have no byte
  in 0x80-0x9F, where the two differ.

Run with Debian's own /usr/bin/python3.
"""
import collections
import datetime
import os
import shutil
import subprocess
import sys

CorpusTable = collections.namedtuple('CorpusTable', 'path code_page codec source writer')

_GEOPANDAS = '/usr/lib/python3/dist-packages/geopandas/datasets'
_R = '/usr/lib/R/site-library'

# path, code page, dbfread codec, source, who wrote it
SHIPPED = [
    (_GEOPANDAS + '/naturalearth_lowres/naturalearth_lowres.dbf', 'ISO-8859-1', 'latin_1',
     'cpg file', 'python3-geopandas: Natural Earth countries, "ISO-8859-1" in the .cpg'),
    (_GEOPANDAS + '/naturalearth_cities/naturalearth_cities.dbf', 'ISO-8859-1', 'latin_1',
     'cpg file', 'python3-geopandas: Natural Earth cities'),
    (_R + '/sf/shape/olinda1.dbf', 'CP1252', 'cp1252', 'language driver',
     'r-cran-sf: Olinda census tracts, Portuguese names under 0x57'),
    (_R + '/sf/shape/nc.dbf', 'CP1252', 'cp1252', 'language driver',
     'r-cran-sf: North Carolina counties'),
    (_R + '/spData/shapes/world.dbf', 'CP1252', 'cp1252', 'language driver',
     'r-cran-spdata: countries'),
    (_R + '/spdep/etc/shapes/bhicv.dbf', 'CP437', 'cp437', 'default',
     'r-cran-spdep: Brazilian towns, unlabelled Latin-1'),
    (_R + '/maptools/shapes/co51_d90.dbf', 'CP437', 'cp437', 'language driver',
     'r-cran-maptools: Virginia counties under 0x1B'),
]

NAMES = ['Québec', 'Łódź', 'Привет мир', '日本語', 'São Paulo', 'Øre € “x”']


def _shipped():
    root = os.environ.get('ORVANE_CORPUS_ROOT', '/')
    for path, page, codec, source, writer in SHIPPED:
        found = os.path.join(root, path.lstrip('/'))
        if os.path.exists(found):
            yield CorpusTable(found, page, codec, source, writer)


def _shapelib(directory):
    """dbfcreate and dbfadd: the bytes of their arguments, under 0x57."""
    if shutil.which('dbfcreate') is None or shutil.which('dbfadd') is None:
        return
    base = os.path.join(directory, 'shapelib')
    subprocess.run(['dbfcreate', base, '-s', 'NAME', '24', '-n', 'AMOUNT', '10', '2'],
                   check=True, capture_output=True)
    for n, name in enumerate(NAMES):
        subprocess.run(['dbfadd', base, name, str(n * 1.25 - 2)], check=True,
                       capture_output=True)
    yield CorpusTable(base + '.dbf', 'UTF-8', 'utf-8', 'content',
                      'shapelib dbfadd: UTF-8 under language driver 0x57')


# GDAL's layer creation option ENCODING, the names it can hold, and dbfread's codec.
_GDAL = [
    ('UTF-8', NAMES, 'utf-8', 'UTF-8'),
    ('CP1251', ['Привет мир', 'Ёлка', 'plain'], 'cp1251', 'CP1251'),
    ('ISO-8859-1', ['Québec', 'São Paulo', 'Øre'], 'latin_1', 'ISO-8859-1'),
    ('CP1252', ['Québec', 'Øre € “x”', '…'], 'cp1252', 'CP1252'),
]


def _gdal(directory):
    """ogr2ogr from CSV: language driver 0 and a .cpg file naming the page."""
    if shutil.which('ogr2ogr') is None:
        return
    for encoding, names, codec, page in _GDAL:
        source = os.path.join(directory, 'gdal_%s.csv' % encoding)
        with open(source, 'w', encoding='utf-8') as out:
            out.write('name,amount,born\n')
            for n, name in enumerate(names):
                born = (datetime.date(1990, 1, 1) + datetime.timedelta(days=400 * n)).isoformat()
                out.write('"%s",%s,%s\n' % (name, n * 2.5 - 1, born if n % 2 == 0 else ''))
        target = os.path.join(directory, 'gdal_%s.dbf' % encoding)
        subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', target, source,
                        '-lco', 'ENCODING=' + encoding], check=True, capture_output=True)
        yield CorpusTable(target, page, codec, 'cpg file', 'GDAL ogr2ogr, ENCODING=' + encoding)


# python3-dbf's table type, code page (it writes the matching language
# driver), names, the code page as TableReader names it, and the name field's
# length (Clipper's past 255 keeps its high byte in the decimals byte).
_PYTHON_DBF = [
    ('fp', 'cp1251', ['Привет мир', 'Ёлка'], 'CP1251', 24),
    ('db3', 'cp850', ['Ça va', 'Øre ±'], 'CP850', 24),
    ('vfp', 'cp1250', ['Łódź', 'žluťoučký kůň'], 'CP1250', 24),
    ('fp', 'cp437', ['Ça va ░', 'ß ½'], 'CP437', 24),
    ('clp', 'cp850', ['Ça va ' * 50, 'Øre ±'], 'CP850', 400),
]


def _python_dbf(directory):
    try:
        import dbf
    except ImportError:
        return
    for kind, codec, names, page, width in _PYTHON_DBF:
        base = os.path.join(directory, 'pydbf_%s_%s' % (kind, codec))
        memo = kind != 'db3'
        layout = 'name C(%d); amount N(8,2)' % width + ('; notes M' if memo else '')
        table = dbf.Table(base, layout, dbf_type=kind, codepage=codec)
        table.open(dbf.READ_WRITE)
        for n, name in enumerate(names):
            row = {'name': name, 'amount': n - 0.5}
            if memo:
                row['notes'] = (name + '\r\n') * (n + 2)
            table.append(row)
        table.close()
        yield CorpusTable(base + '.dbf', page, codec, 'language driver',
                          'python3-dbf %s table, code page %s' % (kind, codec))


# Perl's XBase: a dBASE III table with a .dbt memo; it writes the text's
# bytes as given (Latin-1 here) and no language driver.
_XBASE = r'''
use XBase;
my $t = XBase->create("name" => $ARGV[0], "field_names" => ["NAME", "NOTES", "AMOUNT"],
    "field_types" => ["C", "M", "N"], "field_lengths" => [20, 10, 8],
    "field_decimals" => [undef, undef, 2], "version" => $ARGV[1]) or die XBase->errstr;
$t->set_record(0, "Qu\xe9bec", "first memo\r\nline two", 12.5);
$t->set_record(1, "Bob", "x" x 700, -7.25);
$t->set_record(2, "Eve", undef, undef);
$t->close;
'''


def write_xbase(directory, version):
    """Writes xbase<version>.dbf with Perl's XBase; its path, or None without it."""
    base = os.path.join(directory, 'xbase%d' % version)
    try:
        subprocess.run(['perl', '-e', _XBASE, base, str(version)], check=True,
                       capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return base + '.dbf'


def _xbase(directory):
    path = write_xbase(directory, 3)
    if path is not None:
        yield CorpusTable(path, 'CP437', 'cp437', 'default',
                          "Perl XBase: dBASE III with memo, unlabelled Latin-1")


def corpus_tables(directory):
    """Every corpus table there is: the shipped ones that are installed, and
    the ones the writers here make, written into `directory`."""
    tables = list(_shipped())
    for writer in (_shapelib, _gdal, _python_dbf, _xbase):
        tables.extend(writer(directory))
    return tables


if __name__ == '__main__':
    if sys.argv[1:2] == ['xbase'] and len(sys.argv) == 4:
        print(write_xbase(sys.argv[2], int(sys.argv[3])) or '')
        sys.exit(0)
    if sys.argv[1:2] != ['list'] or len(sys.argv) != 3:
        sys.exit('usage: corpus.py list DIR | corpus.py xbase DIR VERSION')
    for table in corpus_tables(sys.argv[2]):
        print('\t'.join([table.path, table.code_page, table.codec, table.source]))
