# apt on a state of its own, for the scripts that fetch from Debian's
# archives without touching the machine's apt (the fetchers of spandsp's
# tarball and libc++'s headers). Sourced.
# shellcheck shell=bash

# private_apt STATE: makes STATE/apt.conf, through which (APT_CONFIG) apt-get
# keeps its lists, caches, package status and log in STATE and takes its
# sources from STATE/sources/ alone. apt reads APT_CONFIG before its
# configuration folder, so pointing that folder (Dir::Etc::Parts) at an empty
# one keeps every setting of the machine's out, its hooks among them
# (APT::Update::Post-Invoke and the like, which would otherwise run as root
# at each update of this state). A server that stops answering for a minute
# is given up.
private_apt() {
  local state=$1
  mkdir -p "$state/sources" "$state/parts" "$state/preferences" "$state/lists/partial" \
    "$state/cache/archives/partial" "$state/log"
  : >"$state/status"
  cat >"$state/apt.conf" <<CONF
Dir::Etc::Main "/dev/null";
Dir::Etc::Parts "$state/parts";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$state/sources";
Dir::Etc::Preferences "/dev/null";
Dir::Etc::PreferencesParts "$state/preferences";
Dir::State "$state";
Dir::State::Lists "$state/lists";
Dir::State::status "$state/status";
Dir::Cache "$state/cache";
Dir::Log "$state/log";
APT::Sandbox::User "root";
Acquire::http::Timeout "60";
Acquire::https::Timeout "60";
CONF
}
