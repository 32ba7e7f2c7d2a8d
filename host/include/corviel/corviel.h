// Everything of the host layer at once.
#ifndef CORVIEL_CORVIEL_H
#define CORVIEL_CORVIEL_H

#include "corviel/channel_kinds.h"
#include "corviel/channel_type.h"
#include "corviel/engine.h"
#include "corviel/file_format.h"
#include "corviel/guid.h"
#include "corviel/kel_channel.h"
#include "corviel/kel_channel_group.h"
#include "corviel/kel_list.h"
#include "corviel/render_device.h"
#include "corviel/rux_matrix_channel.h"

#endif
