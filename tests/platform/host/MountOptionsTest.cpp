// Which mounts keep byte-range locks on this computer, read from mount tables.

#include "platform/host/MountOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A mount table with the root on a local disk and one mount at /srv/studio.
std::string TableWith(const std::string& type, const std::string& source, const std::string& superOptions)
{
    return "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
           "40 22 0:50 / /srv/studio rw,relatime shared:9 - " +
           type + " " + source + " " + superOptions + "\n";
}

}  // namespace

TEST(MountOptionsTest, LocksThatStayOnThisComputer)
{
    struct Case {
        const char* type;
        const char* source;
        const char* options;
        const char* local;  // the option found, "" when locks reach the server
    };
    const Case cases[] = {
        {"nfs", "files:/export/studio", "rw,vers=3,nolock,proto=tcp", "nolock"},
        {"nfs", "files:/export/studio", "rw,vers=3,local_lock=all", "local_lock=all"},
        {"nfs4", "files:/studio", "rw,vers=4.2,local_lock=posix", "local_lock=posix"},
        {"nfs4", "files:/studio", "rw,vers=4.2,local_lock=flock", ""},
        {"nfs4", "files:/studio", "rw,vers=4.2,local_lock=none", ""},
        {"nfs", "files:/export/studio", "rw,vers=3,nolockd", ""},
        {"cifs", "//files/studio", "rw,vers=3.1.1,nobrl", "nobrl"},
        {"cifs", "//files/studio", "rw,vers=3.1.1,cache=strict", ""},
        {"smb3", "//files/studio", "rw,nobrl", "nobrl"},
        // A local file system never shares locks with anyone, so nothing is wrong with it.
        {"ext4", "/dev/sdb1", "rw,nolock", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.options);
        const host::MountOptions m =
            host::MountOptions::FromTable(TableWith(c.type, c.source, c.options), "/srv/studio/STUDIO.dbs");
        EXPECT_EQ(m.Type(), c.type);
        EXPECT_EQ(m.Source(), c.source);
        EXPECT_EQ(m.LocalLockOption(), c.local);
    }
}

// Shares mounted through user space or a virtual machine pass no locks on, whatever their
// options; local disks mounted so (fuseblk, a container's layered root) keep them.
TEST(MountOptionsTest, UserSpaceSharesKeepLocksHere)
{
    struct Case {
        const char* type;
        const char* source;
        bool local;  // locks stay on this computer
    };
    const Case cases[] = {
        {"fuse.gvfsd-fuse", "gvfsd-fuse", true},
        {"fuse.sshfs", "desk@files:/srv/studio", true},
        {"fuse", "files:/studio", true},
        {"davfs", "https://files/studio", true},
        {"9p", "studio", true},
        {"fuseblk", "/dev/sdb1", false},
        {"fuse.fuse-overlayfs", "fuse-overlayfs", false},
        {"nfs4", "files:/studio", false},
        {"cifs", "//files/studio", false},
        {"ext4", "/dev/sdb1", false},
        {"tmpfs", "tmpfs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const host::MountOptions m =
            host::MountOptions::FromTable(TableWith(c.type, c.source, "rw,user_id=1000"), "/srv/studio/STUDIO.dbs");
        EXPECT_EQ(m.LocksStayLocal(), c.local);
        EXPECT_EQ(m.LocalLockOption(), "");
        // The inode names the file at every desk only where it is the file server's own.
        EXPECT_EQ(m.InodeIsTheServers(), !c.local && std::string(c.type) != "cifs") << c.type;
    }
    for (const char* options : {"rw,serverino", "rw,noserverino"})
        EXPECT_FALSE(host::MountOptions::FromTable(TableWith("smb3", "//files/studio", options), "/srv/studio/x")
                         .InodeIsTheServers())
            << options;
    EXPECT_TRUE(host::MountOptions::FromTable(TableWith("cifs", "//files/studio", "rw,nobrl"), "/srv/studio/x")
                    .LocksStayLocal());
}

TEST(MountOptionsTest, TheMountHoldingThePathIsFound)
{
    const std::string table =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 22 0:50 / /srv rw - nfs files:/srv rw,nolock\n"
        "41 40 0:51 / /srv/front\\040desk rw - cifs //files/front rw,nobrl\n"
        "42 22 0:52 / /srv/studio2 rw - nfs other:/s rw,nolock\n"
        "43 40 0:53 / /srv/front\\040desk rw - cifs //files/front rw\n"
        "malformed line\n";
    struct Case {
        const char* path;
        const char* mountPoint;
        const char* local;
    };
    const Case cases[] = {
        {"/srv/studio/STUDIO.dbs", "/srv", "nolock"},  // not /srv/studio2: a whole name
        {"/srv/front desk/STUDIO.dbs", "/srv/front desk", ""},  // the later mount on that point
        {"/home/desk/STUDIO.dbs", "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const host::MountOptions m = host::MountOptions::FromTable(table, c.path);
        EXPECT_EQ(m.MountPoint(), c.mountPoint);
        EXPECT_EQ(m.LocalLockOption(), c.local);
    }
    EXPECT_EQ(host::MountOptions::FromTable("", "/srv/x").Type(), "");
}
