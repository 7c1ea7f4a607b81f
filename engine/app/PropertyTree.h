#pragma once
// The whole in-memory property tree: values, vectors, nodes and their readers.

#include "app/AbstractProperty.h"
#include "app/PropertyNode.h"
#include "app/PropertyValue.h"
#include "app/PropertyVector.h"
