#!/usr/bin/perl
# Changes cross-references of a game data file of data version 8 in place,
# one change per argument after the file name:
#   "instance-object ROOM INSTANCE OBJECT"  an instance record's object
#   "room-order POSITION ROOM"              an entry of the room order
#   "room-count COUNT"                      the ROOM chunk's room count
#   "layer ROOM LAYER BACKGROUND"           a layer made visible and stretched
#   "view ROOM VIEW OBJECT"                 a view made visible, following OBJECT
use strict;
use warnings;

my $path = shift @ARGV;
open(my $in, '<:raw', $path) or die "cannot read $path\n";
my $data = do { local $/; <$in> };
close $in;

sub get { return unpack('l<', substr($data, $_[0], 4)); }
sub put { substr($data, $_[0], 4) = pack('l<', $_[1]); }

sub chunk {
  my ($tag) = @_;
  for (my $at = 8; $at < length $data; $at += 8 + get($at + 4)) {
    return $at + 8 if substr($data, $at, 4) eq $tag;
  }
  die "no chunk $tag\n";
}
sub room { return get(chunk('ROOM') + 4 + 4 * $_[0]); }
sub record { my ($field, $index) = @_; return get(get($field) + 4 + 4 * $index); }

for my $change (@ARGV) {
  my ($what, @a) = split ' ', $change;
  if ($what eq 'instance-object') {
    put(record(room($a[0]) + 48, $a[1]) + 8, $a[2]);
  } elsif ($what eq 'room-order') {
    put(chunk('GEN8') + 104 + 4 * $a[0], $a[1]);
  } elsif ($what eq 'room-count') {
    put(chunk('ROOM'), $a[0]);
  } elsif ($what eq 'layer') {
    my $layer = record(room($a[0]) + 40, $a[1]);
    put($layer, 1);
    put($layer + 8, $a[2]);
    put($layer + 36, 1);
  } elsif ($what eq 'view') {
    put(room($a[0]) + 36, 1);
    my $view = record(room($a[0]) + 44, $a[1]);
    put($view, 1);
    put($view + 52, $a[2]);
  } else {
    die "unknown change $what\n";
  }
}
open(my $out, '>:raw', $path) or die "cannot write $path\n";
print $out $data;
close $out;
