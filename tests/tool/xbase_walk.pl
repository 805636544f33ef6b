#!/usr/bin/perl
# Walks an .NDX index with Perl's XBase::Index, an independent reader, and
# prints one record number per line in the order it finds the keys.
#   xbase_walk.pl INDEX
use strict;
use warnings;
use XBase::Index;

my $file = shift or die "usage: xbase_walk.pl INDEX\n";
my $index = XBase::Index->new($file, type => 'ndx') or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $record) = $index->fetch) {
    print "$record\n";
}
