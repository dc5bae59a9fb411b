/*
 * Each asset takes the current counter value as its uid, and then the counter advances.
 */
#include "resource/asset.h"

uint64_t Asset::uid_counter_ = 0;

Asset::Asset(const std::string& name) : uid_(uid_counter_++), name_(name) {}
