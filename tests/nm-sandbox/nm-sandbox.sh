#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a real NetworkManager for tests, shut away in its own network, mount
# and UTS namespaces, so that it can neither see nor change this machine's
# interfaces, routes or /etc/resolv.conf.
#
#   nm-sandbox.sh check                  exit 0 if a sandbox can run here, else 77
#   nm-sandbox.sh start DIR IFNAME [IFNAME2] [--external IFNAME3] [--unmanaged IFNAME4]
#                                        start one; its state lives in DIR
#   nm-sandbox.sh exec DIR -- CMD...     run CMD inside it (exit code of CMD)
#   nm-sandbox.sh vpn-peer DIR           serve OpenVPN to IFNAME from the peer side
#                                        (77 where OpenVPN or NetworkManager's plugin
#                                        for it is missing)
#   nm-sandbox.sh stop DIR               stop what start started (idempotent)
#
# The sandbox has one veth interface IFNAME (its other end IFNAMEp sits in a
# second namespace), managed by NetworkManager through a private system bus,
# and an active profile "veltrand-test" whose UUID is in DIR/uuid. IFNAME2,
# when given, is a second veth interface that NetworkManager manages, with no
# profile, for a test's second connection. IFNAME3 is one that NetworkManager
# manages but another program configured (an address set with ip, as Docker or
# libvirt do: "connected (externally)", 10.230.0.2/24), IFNAME4 one that it
# does not manage at all (as ifupdown's: "unmanaged", 10.240.0.2/24). The bus
# listens inside on the usual path and on DIR/run/system_bus_socket, which a
# process outside the sandbox reaches too (DIR/bus.address holds it as a D-Bus
# address).
#
# vpn-peer gives IFNAMEp the address 10.200.0.1/24 and runs an OpenVPN server
# there (TLS, with a certificate authority made for it in DIR/vpn) that pushes
# the DNS server 10.8.0.53, a value nothing is sent to; DIR/vpn/data holds the
# vpn.data of a NetworkManager profile that connects to it over IFNAME.
#
# Every process started is recorded in DIR/pids as "role pid starttime"; a PID
# is only ever signalled or entered while its start time still matches, so a
# recycled PID can never be hit or put a command into the host's namespaces.
set -euo pipefail

SELF=$(realpath -e -- "${BASH_SOURCE[0]}")
readonly SELF
readonly PROFILE_NAME=veltrand-test
readonly PROFILE_ADDRESS=10.200.0.2/24
readonly EXTERNAL_ADDRESS=10.230.0.2/24
readonly UNMANAGED_ADDRESS=10.240.0.2/24
readonly VPN_PEER_ADDRESS=10.200.0.1/24
readonly VPN_PUSHED_DNS=10.8.0.53
readonly WAIT_SECONDS=20
# Paths covered by the sandbox's private mounts: anything below them is not
# the same inside and outside.
readonly HIDDEN_PATHS=(/run /var/run /sys /etc/NetworkManager /var/lib/NetworkManager)

die() {
    echo "nm-sandbox: $*" >&2
    exit 1
}

usage() {
    cat >&2 <<'EOF'
usage: nm-sandbox.sh check
       nm-sandbox.sh start DIR IFNAME [IFNAME2] [--external IFNAME3] [--unmanaged IFNAME4]
       nm-sandbox.sh exec DIR -- CMD [ARG...]
       nm-sandbox.sh vpn-peer DIR
       nm-sandbox.sh stop DIR
EOF
    exit 2
}

# Sets STAT_STATE and STAT_START from /proc/PID/stat (fields 3 and 22). The
# command name may hold blanks and parentheses, so split after the last ')'.
read_stat() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    local -a fields
    read -r -a fields <<<"$stat"
    STAT_STATE=${fields[0]}
    STAT_START=${fields[19]}
}

# True while PID is the very process recorded with START and not yet dead
# (a zombie counts as gone: this machine's init may never reap it).
alive_as() {
    read_stat "$1" || return 1
    [[ $STAT_START == "$2" && $STAT_STATE != Z && $STAT_STATE != X ]]
}

ns_of() {
    readlink "/proc/$1/ns/$2"
}

under_hidden_path() {
    local path=$1 hidden
    for hidden in "${HIDDEN_PATHS[@]}"; do
        [[ $path == "$hidden" || $path == "$hidden"/* ]] && return 0
    done
    return 1
}

now_us() {
    local now=${EPOCHREALTIME//[!0-9]/}
    echo "$((10#$now))"
}

# Waits are bounded by wall-clock time: "until_deadline SECONDS" starts one,
# "before_deadline" sleeps a little and tells whether time is left.
until_deadline() {
    DEADLINE=$(($(now_us) + $1 * 1000000))
}

before_deadline() {
    sleep 0.05
    (($(now_us) < DEADLINE))
}

# ---- records -------------------------------------------------------------

record() {
    local dir=$1 role=$2 pid=$3
    read_stat "$pid" || die "$role (pid $pid) died right after it was started"
    echo "$role $pid $STAT_START" >>"$dir/pids"
}

# Sets REC_PID and REC_START for ROLE, or fails.
lookup() {
    local dir=$1 want=$2 role pid start
    [[ -f $dir/pids ]] || return 1
    while read -r role pid start; do
        if [[ $role == "$want" ]]; then
            REC_PID=$pid
            REC_START=$start
            return 0
        fi
    done <"$dir/pids"
    return 1
}

main_pid() {
    local dir=$1
    lookup "$dir" main || die "$dir holds no sandbox"
    alive_as "$REC_PID" "$REC_START" || die "the sandbox in $dir is not running"
    [[ $(ns_of "$REC_PID" net) != $(ns_of self net) ]] ||
        die "the sandbox's namespace is this machine's own; refusing"
    echo "$REC_PID"
}

# ---- stop ----------------------------------------------------------------

stop_one() {
    local role=$1 pid=$2 start=$3
    alive_as "$pid" "$start" || return 0
    kill -TERM "$pid" 2>/dev/null || true
    until_deadline 10
    while alive_as "$pid" "$start"; do
        before_deadline || break
    done
    alive_as "$pid" "$start" || return 0
    echo "nm-sandbox: $role (pid $pid) ignored TERM for 10 s, killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    until_deadline 2
    while alive_as "$pid" "$start"; do
        before_deadline || break
    done
    alive_as "$pid" "$start" || return 0
    echo "nm-sandbox: $role (pid $pid) is still there" >&2
    return 1
}

cmd_stop() {
    [[ $# -eq 1 ]] || usage
    local dir=$1
    [[ -f $dir/pids ]] || return 0
    local -a roles=() pids=() starts=()
    local role pid start i failed=0
    while read -r role pid start; do
        roles+=("$role")
        pids+=("$pid")
        starts+=("$start")
    done <"$dir/pids"
    # Newest first: NetworkManager, its bus, then the namespace anchors.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop_one "${roles[i]}" "${pids[i]}" "${starts[i]}" || failed=1
    done
    return "$failed"
}

# ---- check ---------------------------------------------------------------

skip() {
    echo "nm-sandbox: cannot run here: $*" >&2
    exit 77
}

cmd_check() {
    [[ $# -eq 0 ]] || usage
    [[ $EUID -eq 0 ]] || skip "needs root"
    local tool
    for tool in unshare nsenter setsid ip mount NetworkManager nmcli dbus-daemon; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [[ -d /etc/NetworkManager && -d /var/lib/NetworkManager ]] ||
        skip "/etc/NetworkManager or /var/lib/NetworkManager is missing"
    unshare --net --mount --uts --propagation private -- true 2>/dev/null ||
        skip "unshare cannot create network and mount namespaces"
    # The throwaway namespace and its veth pair vanish when the shell exits.
    unshare --net --mount --propagation private -- \
        sh -c 'ip link add nmsbcheck type veth peer name nmsbcheckp' >/dev/null 2>&1 ||
        skip "veth interfaces cannot be created in a namespace"
    unshare --net --mount --propagation private -- \
        sh -c 'mount -t sysfs -o ro sysfs /sys && test -d /sys/class/net/lo' >/dev/null 2>&1 ||
        skip "a private sysfs cannot be mounted in a namespace"
}

# ---- start ---------------------------------------------------------------

write_configs() {
    local dir=$1 managed=$2
    mkdir -p "$dir/etc-NetworkManager/system-connections" \
        "$dir/etc-NetworkManager/conf.d" "$dir/var-lib-NetworkManager" \
        "$dir/nm-conf.d" "$dir/nm-system-conf.d" "$dir/run"
    chmod 700 "$dir/etc-NetworkManager/system-connections"
    : >"$dir/resolv.conf"

    # No <servicedir>: bus activation would start nm-dispatcher, which runs
    # the host's dispatcher scripts.
    cat >"$dir/dbus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <listen>unix:path=$dir/run/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF

    cat >"$dir/NetworkManager.conf" <<EOF
[main]
plugins=keyfile
dns=none
rc-manager=unmanaged
systemd-resolved=false
hostname-mode=none
no-auto-default=*
auth-polkit=root-only
firewall-backend=none
dhcp=internal

[keyfile]
unmanaged-devices=$managed

[connectivity]
enabled=false
EOF
}

# Starts an anchor (a sleep holding namespaces open) and waits until it has
# entered them.
start_anchor() {
    local dir=$1 role=$2 host_net=$3 host_mnt=$4
    shift 4
    setsid "$@" </dev/null >/dev/null 2>&1 &
    local pid=$!
    record "$dir" "$role" "$pid"
    until_deadline 5
    while :; do
        if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == sleep &&
            $(ns_of "$pid" net) != "$host_net" ]]; then
            [[ $role != main || $(ns_of "$pid" mnt) != "$host_mnt" ]] ||
                die "the main anchor did not get its own mount namespace"
            ANCHOR_PID=$pid
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || die "could not create the $role namespace (unshare failed)"
        before_deadline || die "the $role namespace did not come up within 5 s"
    done
}

in_main() {
    LC_ALL=C nsenter -t "$MAIN" -n -m -u --wdns=/ -- "$@"
}

# The daemons are started through this script again, so that the guards run
# in the very process that then becomes the daemon.
start_daemon() {
    local dir=$1 role=$2 log=$3
    shift 3
    setsid nsenter -t "$MAIN" -n -m -u --wdns=/ -- "$BASH" "$SELF" "$@" \
        </dev/null >>"$log" 2>&1 &
    DAEMON_PID=$!
    record "$dir" "$role" "$DAEMON_PID"
}

fail_with_log() {
    local log=$1
    shift
    echo "nm-sandbox: $*" >&2
    if [[ -s $log ]]; then
        echo "nm-sandbox: last lines of $log:" >&2
        tail -n 15 "$log" >&2
    fi
    exit 1
}

# Sets an address on IF by hand, as a program other than NetworkManager would,
# and waits until NetworkManager shows the device in STATE.
configure_by_hand() {
    local name=$1 address=$2 want=$3 state=""
    in_main ip link set dev "$name" up
    in_main ip addr add "$address" brd + dev "$name"
    until_deadline "$WAIT_SECONDS"
    while :; do
        state=$(in_main nmcli -t -f DEVICE,STATE device 2>/dev/null | sed -n "s/^$name://p")
        [[ $state == "$want" ]] && return 0
        before_deadline ||
            fail_with_log "$dir/NetworkManager.log" "$name is not $want within $WAIT_SECONDS s: ${state:-unknown}"
    done
}

start_failed() {
    local rc=$? dir=$1
    if ((rc != 0)); then
        cmd_stop "$dir" || true
    fi
    exit "$rc"
}

cmd_start() {
    [[ $# -ge 2 ]] || usage
    local dir=$1 ifname=$2 second="" external="" unmanaged=""
    shift 2
    if [[ $# -gt 0 && $1 != --* ]]; then
        second=$1
        shift
    fi
    while [[ $# -gt 0 ]]; do
        [[ $# -ge 2 ]] || usage
        case $1 in
        --external) external=$2 ;;
        --unmanaged) unmanaged=$2 ;;
        *) usage ;;
        esac
        shift 2
    done
    [[ $EUID -eq 0 ]] || die "needs root"
    # The peer end gets a "p" appended and names are at most 15 bytes.
    local name
    local -a all=("$ifname" ${second:+"$second"} ${external:+"$external"} ${unmanaged:+"$unmanaged"})
    for name in "${all[@]}"; do
        [[ $name =~ ^[A-Za-z0-9][A-Za-z0-9_-]{0,13}$ ]] ||
            die "bad interface name '$name' (letters, digits, _ and -, at most 14)"
    done
    [[ $(printf '%s\n' "${all[@]}" | sort -u | wc -l) -eq ${#all[@]} ]] ||
        die "the interfaces need names of their own"
    # Every interface but the unmanaged one is NetworkManager's.
    local -a managed_names=("$ifname" ${second:+"$second"} ${external:+"$external"})
    local managed=""
    for name in "${managed_names[@]}"; do
        managed+="${managed:+,}except:interface-name:$name"
    done
    local tool
    for tool in unshare nsenter setsid ip mount NetworkManager nmcli dbus-daemon; do
        command -v "$tool" >/dev/null || die "$tool is not installed"
    done
    [[ -d /etc/NetworkManager && -d /var/lib/NetworkManager ]] ||
        die "/etc/NetworkManager and /var/lib/NetworkManager must exist (to be covered)"
    under_hidden_path "$SELF" && die "this script must not live below a covered path"

    dir=$(realpath -m -- "$dir")
    under_hidden_path "$dir" && die "$dir is below a path the sandbox covers; use e.g. mktemp -d"
    mkdir -p -- "$dir"
    dir=$(realpath -e -- "$dir")
    under_hidden_path "$dir" && die "$dir is below a path the sandbox covers; use e.g. mktemp -d"
    [[ -e $dir/pids ]] && die "$dir already holds a sandbox; stop it first"

    # shellcheck disable=SC2064 # DIR is fixed now, expand it once.
    trap "start_failed $(printf '%q' "$dir")" EXIT
    trap 'exit 130' INT TERM

    write_configs "$dir" "$managed"
    local host_net host_mnt token
    host_net=$(ns_of self net)
    host_mnt=$(ns_of self mnt)
    token=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    : >"$dir/pids"

    start_anchor "$dir" main "$host_net" "$host_mnt" \
        unshare --net --mount --uts --propagation private -- sleep infinity
    MAIN=$ANCHOR_PID
    start_anchor "$dir" peer "$host_net" "$host_mnt" unshare --net -- sleep infinity
    local peer=$ANCHOR_PID

    nsenter -t "$MAIN" -n -m -u --wdns=/ -- "$BASH" "$SELF" _setup \
        "$dir" "$peer" "$host_net" "$host_mnt" "$token" "${all[@]}" ||
        die "could not set up the namespace"
    # Carrier on the veth needs both ends up.
    for name in "${all[@]}"; do
        nsenter -t "$peer" -n -- ip link set dev "${name}p" up
    done

    : >"$dir/dbus.address"
    start_daemon "$dir" dbus "$dir/dbus.log" _dbus "$dir" "$host_net" "$host_mnt" "$token"
    local dbus=$DAEMON_PID
    until_deadline 10
    until [[ -s $dir/dbus.address ]]; do
        kill -0 "$dbus" 2>/dev/null || fail_with_log "$dir/dbus.log" "dbus-daemon exited"
        before_deadline || fail_with_log "$dir/dbus.log" "dbus-daemon did not come up within 10 s"
    done

    start_daemon "$dir" nm "$dir/NetworkManager.log" \
        _nm "$dir" "$host_net" "$host_mnt" "$token" "${all[@]}"
    local nm=$DAEMON_PID state="" ready
    until_deadline "$WAIT_SECONDS"
    while :; do
        if [[ $(in_main nmcli -t -f RUNNING general 2>/dev/null) == running ]]; then
            ready=yes
            for name in "${managed_names[@]}"; do
                state=$(in_main nmcli -t -f DEVICE,STATE device 2>/dev/null |
                    sed -n "s/^$name://p")
                # "disconnected": managed, with carrier, ready to take a profile.
                [[ $state == disconnected ]] || { ready=no; break; }
            done
            [[ $ready == yes ]] && break
        fi
        kill -0 "$nm" 2>/dev/null || fail_with_log "$dir/NetworkManager.log" "NetworkManager exited"
        before_deadline || fail_with_log "$dir/NetworkManager.log" \
            "NetworkManager was not ready within $WAIT_SECONDS s (device $ifname: ${state:-unknown})"
    done

    in_main nmcli connection add type ethernet con-name "$PROFILE_NAME" ifname "$ifname" \
        connection.autoconnect no ipv4.method manual ipv4.addresses "$PROFILE_ADDRESS" \
        ipv4.never-default yes ipv6.method disabled >/dev/null ||
        fail_with_log "$dir/NetworkManager.log" "nmcli connection add failed"
    local uuid
    uuid=$(in_main nmcli -g connection.uuid connection show id "$PROFILE_NAME")
    [[ $uuid =~ ^[0-9a-f-]{36}$ ]] || die "unexpected UUID '$uuid'"
    in_main nmcli connection up "$uuid" >/dev/null ||
        fail_with_log "$dir/NetworkManager.log" "nmcli connection up failed"
    in_main ip -4 -o addr show dev "$ifname" | grep -qF " ${PROFILE_ADDRESS%/*}/" ||
        die "$PROFILE_ADDRESS is not on $ifname after activation"
    [[ -z $unmanaged ]] || configure_by_hand "$unmanaged" "$UNMANAGED_ADDRESS" unmanaged
    [[ -z $external ]] ||
        configure_by_hand "$external" "$EXTERNAL_ADDRESS" "connected (externally)"

    echo "$ifname" >"$dir/ifname"
    echo "$uuid" >"$dir/uuid"
    echo "unix:path=$dir/run/system_bus_socket" >"$dir/bus.address"
    trap - EXIT INT TERM
}

# ---- inside the main namespace ------------------------------------------

# Refuses unless this process is in namespaces other than the host's.
guard_ns() {
    [[ $(ns_of self net) != "$1" ]] || die "guard: in the host's network namespace"
    [[ $(ns_of self mnt) != "$2" ]] || die "guard: in the host's mount namespace"
}

# As guard_ns, and /run must be the private one set up for this sandbox.
guard() {
    guard_ns "$1" "$2"
    [[ -n $3 && $(cat /run/nm-sandbox.token 2>/dev/null) == "$3" ]] ||
        die "guard: /run is not the sandbox's private /run"
}

inner_setup() {
    local dir=$1 peer=$2 host_net=$3 host_mnt=$4 token=$5
    shift 5
    guard_ns "$host_net" "$host_mnt"
    ip link set lo up
    local name
    for name in "$@"; do
        ip link add name "$name" type veth peer name "${name}p" netns "$peer"
    done
    # Read-only: with a writable sysfs NetworkManager waits for udev, which
    # never hears of devices in another namespace.
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs /sys
    mount -t tmpfs -o mode=0755,nosuid,nodev,size=16m nm-sandbox-run /run
    mkdir -p /run/dbus
    echo "$token" >/run/nm-sandbox.token
    mount --bind "$dir/etc-NetworkManager" /etc/NetworkManager
    mount --bind "$dir/var-lib-NetworkManager" /var/lib/NetworkManager
    # Cover resolv.conf wherever it really lives; a link into /run now points
    # into the private tmpfs, so a placeholder there is enough.
    local resolv
    resolv=$(realpath -m /etc/resolv.conf)
    if [[ $resolv == /run/* ]]; then
        mkdir -p "$(dirname "$resolv")"
        : >"$resolv"
    elif [[ -f $resolv ]]; then
        mount --bind "$dir/resolv.conf" "$resolv"
    fi
}

inner_dbus() {
    local dir=$1
    guard "$2" "$3" "$4"
    exec dbus-daemon --config-file="$dir/dbus.conf" --nofork --nopidfile --nosyslog \
        --print-address=3 3>"$dir/dbus.address"
}

inner_nm() {
    local dir=$1
    guard "$2" "$3" "$4"
    shift 4
    local -a nets=(/sys/class/net/*)
    nets=("${nets[@]#/sys/class/net/}")
    local expected
    expected=$(printf '%s\n' lo "$@" | sort)
    [[ $(printf '%s\n' "${nets[@]}" | sort) == "$expected" ]] ||
        die "guard: expected only lo and $* in /sys/class/net, found: ${nets[*]}"
    exec NetworkManager --debug \
        --config="$dir/NetworkManager.conf" \
        --config-dir="$dir/nm-conf.d" \
        --system-config-dir="$dir/nm-system-conf.d" \
        --intern-config="$dir/NetworkManager-intern.conf" \
        --state-file="$dir/NetworkManager.state" \
        --pid-file="$dir/NetworkManager.pid"
}

# ---- exec ----------------------------------------------------------------

cmd_exec() {
    [[ $# -ge 1 ]] || usage
    local dir=$1
    shift
    [[ ${1-} == -- ]] && shift
    [[ $# -ge 1 ]] || usage
    local pid
    pid=$(main_pid "$dir") || exit 125
    # nsenter would otherwise start CMD in "/"; keep the caller's directory,
    # which exists inside unless it is below a covered path.
    under_hidden_path "$PWD" &&
        { echo "nm-sandbox: the current directory $PWD is covered inside the sandbox" >&2; exit 125; }
    exec nsenter -t "$pid" -n -m -u --wdns="$PWD" -- "$@"
}

# ---- vpn-peer ------------------------------------------------------------

# A certificate authority of the sandbox's own and, signed by it, the server's
# and the client's certificates: short-lived EC keys, made in DIR/vpn.
make_certificates() {
    local vpn=$1 who
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$vpn/ca.key" -out "$vpn/ca.crt" -days 2 -subj /CN=nm-sandbox-ca 2>/dev/null
    for who in server client; do
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -keyout "$vpn/$who.key" -out "$vpn/$who.csr" -subj "/CN=$who" 2>/dev/null
        printf 'extendedKeyUsage=%sAuth\nkeyUsage=digitalSignature\n' "$who" >"$vpn/$who.ext"
        openssl x509 -req -in "$vpn/$who.csr" -CA "$vpn/ca.crt" -CAkey "$vpn/ca.key" \
            -CAcreateserial -out "$vpn/$who.crt" -days 2 -extfile "$vpn/$who.ext" 2>/dev/null
    done
    chmod 600 "$vpn"/*.key
}

cmd_vpn_peer() {
    [[ $# -eq 1 ]] || usage
    local dir=$1
    command -v openvpn >/dev/null || skip "openvpn is not installed"
    command -v openssl >/dev/null || skip "openssl is not installed"
    [[ -f /usr/lib/NetworkManager/VPN/nm-openvpn-service.name ]] ||
        skip "NetworkManager's OpenVPN plugin (network-manager-openvpn) is not installed"
    main_pid "$dir" >/dev/null || exit 1
    lookup "$dir" peer || die "$dir holds no sandbox"
    local peer=$REC_PID ifname
    alive_as "$peer" "$REC_START" || die "the sandbox's peer namespace is gone"
    ifname=$(cat "$dir/ifname")
    local vpn=$dir/vpn
    mkdir -p "$vpn"
    make_certificates "$vpn" || die "could not make the VPN's certificates"
    nsenter -t "$peer" -n -- ip addr add "$VPN_PEER_ADDRESS" dev "${ifname}p"
    setsid nsenter -t "$peer" -n -- openvpn --mode server --tls-server --dev tun \
        --proto udp --local "${VPN_PEER_ADDRESS%/*}" --port 1194 --topology subnet \
        --ifconfig 10.8.0.1 255.255.255.0 --ifconfig-pool 10.8.0.2 10.8.0.100 255.255.255.0 \
        --push "topology subnet" --push "route-gateway 10.8.0.1" \
        --push "dhcp-option DNS $VPN_PUSHED_DNS" \
        --ca "$vpn/ca.crt" --cert "$vpn/server.crt" --key "$vpn/server.key" --dh none \
        --verb 3 </dev/null >>"$vpn/server.log" 2>&1 &
    local server=$!
    record "$dir" vpnpeer "$server"
    local start=$STAT_START
    until_deadline "$WAIT_SECONDS"
    until grep -q 'Initialization Sequence Completed' "$vpn/server.log" 2>/dev/null; do
        alive_as "$server" "$start" || fail_with_log "$vpn/server.log" "the OpenVPN server ended"
        before_deadline ||
            fail_with_log "$vpn/server.log" "the OpenVPN server did not start within $WAIT_SECONDS s"
    done
    echo "remote=${VPN_PEER_ADDRESS%/*}, connection-type=tls, dev-type=tun," \
        "ca=$vpn/ca.crt, cert=$vpn/client.crt, key=$vpn/client.key, cert-pass-flags=4" \
        >"$vpn/data"
}

# ---- main ----------------------------------------------------------------

[[ $# -ge 1 ]] || usage
command=$1
shift
case $command in
check) cmd_check "$@" ;;
start) cmd_start "$@" ;;
exec) cmd_exec "$@" ;;
vpn-peer) cmd_vpn_peer "$@" ;;
stop) cmd_stop "$@" ;;
_setup) inner_setup "$@" ;;
_dbus) inner_dbus "$@" ;;
_nm) inner_nm "$@" ;;
*) usage ;;
esac
