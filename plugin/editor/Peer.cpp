#include "plugin/editor/Peer.h"

Peer::Peer()
{
    setSize(defaultWidth, defaultHeight);
}
