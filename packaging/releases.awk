# SPDX-License-Identifier: GPL-3.0-or-later
# Reads debian/changelog, the project's one release history, and prints what others take from it:
#   -v what=appstream   the AppStream <releases> block (one release per upstream version)
#   -v what=version     the newest upstream version
#   -v what=mandate     the newest release's month in Portuguese ("janeiro de 2027")
function xml(s) {
  gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s)
  return s
}
function flush_item() {
  if (item != "") items[n, ++count[n]] = item
  item = ""
}
BEGIN {
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ")
  split("janeiro fevereiro março abril maio junho julho agosto setembro outubro novembro dezembro",
        mes, " ")
  for (i = 1; i <= 12; i++) month[mon[i]] = i
}
/^[a-z0-9][a-z0-9.+-]* \(/ {
  version = $2
  gsub(/[()]/, "", version)
  sub(/-[^-]*$/, "", version)
  # A second Debian revision of one upstream version adds nothing to the upstream history.
  skip = (version in seen)
  if (!skip) { seen[version] = 1; n++; versions[n] = version; count[n] = 0 }
  next
}
skip { next }
/^  \* / { flush_item(); item = substr($0, 5); next }
/^    [^ ]/ { line = $0; sub(/^ +/, "", line); item = item " " line; next }
/^ -- / {
  flush_item()
  # " -- Name <mail>  Sun, 03 Jan 2027 12:00:00 +0000"
  split(substr($0, index($0, ">  ") + 3), d, /[ ,]+/)
  dates[n] = sprintf("%04d-%02d-%02d", d[4], month[d[3]], d[2])
  mandates[n] = mes[month[d[3]]] " de " d[4]
}
END {
  if (what == "version") { print versions[1]; exit }
  if (what == "mandate") { print mandates[1]; exit }
  print "  <releases>"
  for (r = 1; r <= n; r++) {
    printf "    <release version=\"%s\" date=\"%s\">\n", versions[r], dates[r]
    print "      <description>"
    print "        <ul>"
    for (i = 1; i <= count[r]; i++) print "          <li>" xml(items[r, i]) "</li>"
    print "        </ul>"
    print "      </description>"
    print "    </release>"
  }
  print "  </releases>"
}
