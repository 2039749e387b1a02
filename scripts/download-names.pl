#!/usr/bin/perl
# Finds the versions that the README and docs/ give in the downloads' names
# (plovantricGlut-1.0.tar.gz, plovantricglut_1.0-1_amd64.deb,
# plovantricglut_1.0.orig.tar.gz) and as a bare version in backquotes
# (version `1.0-1`), and either lists each, tab-separated: FILE, WHAT,
# FOUND, WANTED (check), or writes the wanted one in its place (fix). The
# wanted one is VERSION, or DEBIAN-VERSION where a Debian revision goes.
# A dated record of a past run (a paragraph, list item or fenced block
# that names a day, "25 December 2026") keeps the names it had: it says
# what was tried then; "undated" prints a FILE without its dated records,
# for the facts check's other words. Used by
# facts.EveryFileAgreesWithTheProductFacts (check, undated) and
# scripts/release (fix).
# Usage: download-names.pl check|fix VERSION DEBIAN-VERSION FILE...
#        download-names.pl undated FILE
use strict;
use warnings;

my $mode = shift @ARGV // '';
my ($version, $debian_version) = $mode eq 'undated' ? ('', '') : splice(@ARGV, 0, 2);
my @files = @ARGV;
die "usage: download-names.pl check|fix VERSION DEBIAN-VERSION FILE... | undated FILE\n"
  unless @files && defined $debian_version && $mode =~ /^(check|fix|undated)$/;
my $number = qr/\d+(?:\.\d+)+/;
my $month = qr/January|February|March|April|May|June|July|August|September|October|November|December/;
# Each: a pattern whose group is the version, what it is, and whether a Debian revision goes there.
my @names = (
  [qr/(?<=plovantricglut_)($number(?:-\d+)?)(?=_)/, 'the version in a Debian package\'s name', 1],
  [qr/(?<=plovantricglut_)($number)(?=\.orig\.)/, 'the version in the .orig.tar.gz\'s name', 0],
  [qr/(?<=plovantricGlut-)($number)(?=[-.\/`\s])/, 'the version in a download\'s name', 0],
  [qr/(?<=version `)($number(?:-\d+)?)(?=`)/, 'a version in backquotes', undef],
);

for my $file (@files) {
  open(my $in, '<', $file) or die "$file: $!\n";
  my @lines = <$in>;
  close($in);
  # Blocks: paragraphs, list items, headings and fenced blocks.
  my @blocks;
  my $fenced = 0;
  for my $line (@lines) {
    my $starts = !@blocks || (!$fenced && $line =~ /^(\s*$|#|\s*[-*] |\s*\d+\. )/);
    if ($line =~ /^```/) {
      $fenced = !$fenced;
      $starts = $fenced;
    }
    if ($starts) { push @blocks, $line } else { $blocks[-1] .= $line }
  }
  my $changed = 0;
  for my $block (@blocks) {
    next if $block =~ /\b\d{1,2}\s+(?:$month)\b/;
    if ($mode eq 'undated') {
      print $block;
      next;
    }
    for my $name (@names) {
      my ($pattern, $what, $revision) = @$name;
      my $fixed = $block;
      $fixed =~ s{$pattern}{
        my ($found, $at) = ($1, $-[0]);
        my $wanted = ($revision // $found =~ /-/) ? $debian_version : $version;
        print join("\t", $file, "$what, in '" . context($block, $at) . "'", $found, $wanted), "\n"
          if $mode eq 'check';
        $changed = 1 if $found ne $wanted;
        $wanted;
      }ge;
      $block = $fixed if $mode eq 'fix';
    }
  }
  if ($mode eq 'fix' && $changed) {
    open(my $out, '>', $file) or die "$file: $!\n";
    print $out @blocks;
    close($out);
  }
}

# The words around a name, for a message.
sub context {
  my ($text, $at) = @_;
  my $start = $at < 20 ? 0 : $at - 20;
  my $words = substr($text, $start, 50);
  $words =~ s/\s+/ /g;
  # CMake, which reads the list, takes brackets and semicolons for its own.
  $words =~ tr/[];/(),/;
  return $words;
}
