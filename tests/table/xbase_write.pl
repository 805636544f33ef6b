#!/usr/bin/perl
# Writes a dBASE III table with Perl's XBase module, used as an independent
# writer: the table tests read the file back through the library and compare
# it field by field with the values below.
#   xbase_write.pl FILE
use strict;
use warnings;
use XBase;

my $file = shift or die "usage: xbase_write.pl FILE\n";
unlink $file;
my $table = XBase->create(
    name           => $file,
    field_names    => ['NAME', 'CITY', 'SALARY', 'MARRIED', 'BORN'],
    field_types    => ['C', 'C', 'N', 'L', 'D'],
    field_lengths  => [12, 20, 9, 1, 8],
    field_decimals => [undef, undef, 2, undef, undef],
) or die XBase->errstr;
my @rows = (
    ['ANNE', 'LONDON', 1234.5, 1, '19620314'],
    ['BOB', 'PARIS', 99, 0, '19991231'],
    ['CARL', 'NEW YORK', -7.25, 1, '20000229'],
    ['DORA', '', 0, 0, '20260305'],
);
for my $i (0 .. $#rows) {
    $table->set_record($i, @{ $rows[$i] }) or die $table->errstr;
}
$table->delete_record(1) or die $table->errstr;
$table->close or die "close failed\n";
